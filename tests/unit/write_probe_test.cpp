/*
 * Checks how a folder is probed for write access by creating a short-lived Dummy.txt in it, and
 * how the form turns the text of its folder field into the folder it probes. The probe's tests
 * work on real temporary folders through a wrapper that can fail a chosen operation and counts
 * calls and open files. The field's tests load the form with fakes, put a text into the view, fire
 * one timer tick and compare the resulting state with the number of create calls.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/quorvane_form.h"
#include "core/write_probe.h"
#include "support/case_name.h"
#include "support/fakes.h"
#include "support/faulty_file_system.h"
#include "support/inline_runners.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::CallLog;
using testing::FakeRegistryReader;
using testing::FakeSettingsStore;
using testing::FakeView;
using testing::FaultyFileSystem;
using testing::Operation;
using testing::TempFolder;

// The members build on each other in the order of their declaration: probe_ needs files_, which
// needs system_. C++ initialises them in that order, so it must be kept.
class WriteProbeTest : public ::testing::Test {
  protected:
    TempFolder folder_;
    std::unique_ptr<FileSystem> system_ = CreateSystemFileSystem();
    FaultyFileSystem files_{*system_};
    WriteProbe probe_{files_};
};

TEST_F(WriteProbeTest, WritableFolderKeepsNoProbeFile) {
    EXPECT_TRUE(probe_.IsWritable(folder_.Path()));
    EXPECT_EQ(folder_.Listing(), L"");
    EXPECT_EQ(files_.OpenFiles(), 0);
}

TEST_F(WriteProbeTest, MissingFolderIsNotWritable) {
    EXPECT_FALSE(probe_.IsWritable(folder_.Path() + L"missing\\"));
}

// Dummy.txt is also the probe's own file name. The content is compared as well as the listing,
// since a file that was emptied would still be listed.
TEST_F(WriteProbeTest, ExistingDummyFileIsNeitherEmptiedNorDeleted) {
    folder_.Write(L"Dummy.txt", "belongs to someone");
    EXPECT_TRUE(probe_.IsWritable(folder_.Path()));
    EXPECT_EQ(folder_.Read(L"Dummy.txt"), "belongs to someone");
    EXPECT_EQ(folder_.Listing(), L"Dummy.txt");
}

// On a file system that keeps the probe file after its close (it ignores the deletion its
// handle asked for), the probe deletes it by name; one that resists even that stays alone.
TEST_F(WriteProbeTest, FileKeptAfterItsCloseIsDeletedOrStaysAlone) {
    files_.KeepTransientFiles();
    EXPECT_TRUE(probe_.IsWritable(folder_.Path()));
    EXPECT_EQ(folder_.Listing(), L"");
    // The wrapper counts removals from its creation: the first probe made number 1, so number 2 is
    // this probe's own. The failed number 3 is the next probe's attempt on the leftover, and after
    // that the leftover can go.
    files_.FailAt(Operation::kRemove, 2, win32_error::kAccessDenied);
    EXPECT_FALSE(probe_.IsWritable(folder_.Path()));
    EXPECT_EQ(folder_.Listing(), L"Dummy.txt");
    EXPECT_EQ(folder_.Read(L"Dummy.txt"), "");
    files_.FailAt(Operation::kRemove, 3, win32_error::kAccessDenied);
    EXPECT_FALSE(probe_.IsWritable(folder_.Path())) << "the leftover still cannot be deleted";
    EXPECT_EQ(folder_.Listing(), L"Dummy.txt") << "no second probe file";
    EXPECT_TRUE(probe_.IsWritable(folder_.Path())) << "deletable again";
    EXPECT_EQ(folder_.Listing(), L"");
}

// Whatever fails after the probe file was created, it goes with its handle.
TEST_F(WriteProbeTest, FailureAfterCreationLeavesNoFile) {
    for (const Operation operation : {Operation::kCreate, Operation::kClose, Operation::kInspect}) {
        // A new wrapper and a new probe for each operation, so that its count starts at 1 again
        // and no leftover is remembered from the round before.
        FaultyFileSystem files(*system_);
        WriteProbe probe(files);
        files.FailAt(operation, 1, win32_error::kAccessDenied);
        // A failed create or close makes the folder count as not writable; a failed inspection
        // does not.
        EXPECT_EQ(probe.IsWritable(folder_.Path()), operation == Operation::kInspect);
        EXPECT_EQ(files.OpenFiles(), 0);
        EXPECT_EQ(folder_.Listing(), L"");
    }
}

// A leftover that someone else removed meanwhile is no reason to fail the next probe.
TEST_F(WriteProbeTest, LeftoverRemovedByOthersIsForgotten) {
    files_.KeepTransientFiles();
    files_.FailAt(Operation::kRemove, 1, win32_error::kAccessDenied);
    EXPECT_FALSE(probe_.IsWritable(folder_.Path()));
    // Deletes the leftover behind the probe's back. The next probe then finds nothing to delete
    // and must go on instead of reporting the folder as not writable.
    std::filesystem::remove(folder_.Native(L"Dummy.txt"));
    EXPECT_TRUE(probe_.IsWritable(folder_.Path()));
    EXPECT_EQ(folder_.Listing(), L"");
}

struct FieldCase {
    const char* name;
    std::wstring field;  // "{T}" stands for the temporary folder without its final "\"
    std::wstring updateFolder;
    bool probed;  // a probe file was attempted
};

// "C:\" is a full path on Windows; the POSIX layer of the native tests knows no drives.
#ifdef _WIN32
constexpr bool kDriveIsFullPath = true;
#else
constexpr bool kDriveIsFullPath = false;
#endif

class ProbeFieldTest : public ::testing::TestWithParam<FieldCase> {};

// The temporary folder's path is known only when a test runs, after the cases were set up. The
// same replacement serves the input and the expected folder; only the first "{T}" is replaced, and
// a text without one stays as it is.
std::wstring Expand(std::wstring text, const std::wstring& folder) {
    const auto at = text.find(L"{T}");
    if (at != std::wstring::npos) text.replace(at, 3, folder);
    return text;
}

TEST_P(ProbeFieldTest, TakesTheFieldCleanedAndEndingInOneBackslash) {
    TempFolder folder;
    const std::wstring root = folder.Path().substr(0, folder.Path().size() - 1);
    std::unique_ptr<FileSystem> system = CreateSystemFileSystem();
    FaultyFileSystem files(*system);
    CallLog log;
    FakeView view;
    frmQuorvane form(
        view, L"A B http://u/ c.ini",
        Services{[&] { return std::make_unique<FakeRegistryReader>(log, L"1"); },
                 [&] { return std::make_unique<FakeSettingsStore>(log); }, files, 1252,
                 folder.Path(), [&] { return std::make_unique<testing::InlineProbeRunner>(files); },
                 [] { return std::make_unique<testing::InlineCommandRunner>(); }});
    ASSERT_EQ(form.Form_Load(), LoadOutcome::kShowWindow);
    // Taken after loading, so that files created by Form_Load do not count as a probe of the
    // field.
    const int createsBefore = files.Count(Operation::kCreate);
    view.folder = Expand(GetParam().field, root);
    form.tmrHelp_Timer();
    EXPECT_EQ(form.State().UpdateFolder, Expand(GetParam().updateFolder, root));
    // Attempts are counted, not successes: a drive's root may refuse the probe file and has still
    // been probed.
    EXPECT_EQ(files.Count(Operation::kCreate) > createsBefore, GetParam().probed);
    EXPECT_EQ(folder.Listing(), L"");
}

// For example "{T}. ." loses its final dots and blanks and gets one backslash, while "." and ".."
// keep their dots. Empty, relative and dot-only fields get their backslash too but are not probed,
// as they name no full path.
INSTANTIATE_TEST_SUITE_P(
    Fields, ProbeFieldTest,
    ::testing::Values(FieldCase{"Empty", L"", L"\\", false},
                      FieldCase{"OneCharacter", L"C", L"C\\", false},
                      FieldCase{"DriveOnly", L"C:", L"C:\\", kDriveIsFullPath},
                      FieldCase{"WithoutBackslash", L"{T}", L"{T}\\", true},
                      FieldCase{"WithBackslash", L"{T}\\", L"{T}\\", true},
                      FieldCase{"BlanksAround", L" \t{T} ", L"{T}\\", true},
                      FieldCase{"CopiedAsPath", L"\"{T}\"", L"{T}\\", true},
                      FieldCase{"DoubledBackslash", L"{T}\\\\", L"{T}\\", true},
                      FieldCase{"TrailingDotsAndBlanks", L"{T}. .", L"{T}\\", true},
                      FieldCase{"LongPathPrefix", L"\\\\?\\{T}", L"{T}\\", true},
                      FieldCase{"Dot", L".", L".\\", false},
                      FieldCase{"DotDot", L"..", L"..\\", false},
                      FieldCase{"Relative", L"out", L"out\\", false},
                      FieldCase{"QuotesOnly", L"\"\"", L"\\", false}),
    testing::CaseName());

}  // namespace
}  // namespace tarnwick
