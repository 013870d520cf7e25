// The Win32 file layer's own promises.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <vector>

#include "platform/file_system.h"
#include "platform/unique_handle_win.h"
#include "support/long_folder_win.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Holds the Win32 file layer to its promises on real temporary folders: a file is replaced
// completely or not at all, and locks and transient files vanish with their handles. Most
// operations return a Status that is empty on success and carries the system's error code on
// failure, so EXPECT_FALSE around a call means that it worked; others return a result to be asked
// with ok(). The tests often prepare or inspect files with plain Win32 calls, to have a view that
// does not depend on the layer itself.
std::wstring Lower(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

TEST(Win32FileSystemTest, SameFolderIsFoundWhateverTheSpelling) {
    TempFolder folder;
    TempFolder other;
    auto files = CreateSystemFileSystem();
    const std::wstring path = folder.Path();
    const std::wstring withoutSlash = path.substr(0, path.size() - 1);
    // The spellings differ in the final separator, in case, in the long-path prefix and in a
    // trailing "." part, so comparing the text would not be enough.
    for (const std::wstring& spelling :
         {path, withoutSlash, Lower(path), L"\\\\?\\" + path, path + L"."}) {
        auto same = files->IsSameFolder(path, spelling);
        ASSERT_TRUE(same.ok()) << ::testing::PrintToString(spelling);
        EXPECT_TRUE(same.value()) << ::testing::PrintToString(spelling);
    }
    EXPECT_FALSE(files->IsSameFolder(path, other.Path()).value());
}

TEST(Win32FileSystemTest, MoveIntoPlaceRefusesAReadOnlyFileAndKeepsIt) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    folder.Write(L"new.tmp", "new");
    folder.Write(L"final.ini", "old");
    folder.SetReadOnly(L"final.ini", true);
    auto failure = files->MoveIntoPlace(folder.Path() + L"new.tmp", folder.Path() + L"final.ini");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    // The attribute is cleared so that the second move below can succeed.
    folder.SetReadOnly(L"final.ini", false);
    EXPECT_EQ(folder.Read(L"final.ini"), "old");

    // The same new.tmp is moved again, which works only because the refused attempt left it in
    // place.
    EXPECT_FALSE(files->MoveIntoPlace(folder.Path() + L"new.tmp", folder.Path() + L"final.ini"));
    EXPECT_EQ(folder.Read(L"final.ini"), "new");
    EXPECT_EQ(folder.Listing(), L"final.ini");
}

TEST(Win32FileSystemTest, AFolderAtTheFinalNameIsNeitherReplacedNorMovedAside) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    folder.Write(L"new.tmp", "new");
    folder.MakeSubfolder(L"final.ini");
    folder.Write(L"final.ini\\inside.txt", "kept");
    auto failure = files->MoveIntoPlace(folder.Path() + L"new.tmp", folder.Path() + L"final.ini");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(folder.Read(L"final.ini\\inside.txt"), "kept");
    // Both entries are still there under their own names, so the failed move neither set the
    // folder aside nor used up the new file.
    EXPECT_EQ(folder.Listing(), L"final.ini new.tmp");
    EXPECT_EQ(files->KindOf(folder.Path() + L"final.ini").value(), EntryKind::kOther);
    EXPECT_EQ(files->KindOf(folder.Path() + L"new.tmp").value(), EntryKind::kFile);
    EXPECT_EQ(files->KindOf(folder.Path() + L"none").value(), EntryKind::kMissing);
    // A missing parent folder is reported like a missing file, as a kind and not as an error.
    EXPECT_EQ(files->KindOf(folder.Path() + L"none\\x").value(), EntryKind::kMissing);
}

// The copy reports its progress, stops when told, keeps the source's last-write time and
// leaves the source untouched.
TEST(Win32FileSystemTest, CopyReportsProgressKeepsTheTimeAndStopsWhenTold) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    // The extra 17 bytes make the last block a partial one, so a copy that handled only full
    // blocks would be found out.
    const std::string bytes(5 * 1024 * 1024 + 17, 'b');
    folder.Write(L"source.exe", bytes);
    const std::wstring source = folder.Path() + L"source.exe";
    UniqueFile handle(
        CreateFileW(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // A fixed time in the past: a copy that simply got the current time would not match it.
    const FILETIME lastWrite{0x12345678, 0x01D00000};
    ASSERT_TRUE(SetFileTime(handle.get(), nullptr, nullptr, &lastWrite));
    handle.reset();

    std::vector<std::uint64_t> reported;
    std::uint64_t reportedTotal = 0;
    auto opened = files->OpenForCopying(source);
    ASSERT_TRUE(opened.ok());
    // The source is handed over as an open file, and the callback's return value decides whether
    // the copy goes on.
    ASSERT_FALSE(files->CopyWholeFile(*opened.value(), folder.Path() + L"copy.exe",
                                      [&](std::uint64_t copied, std::uint64_t total) {
                                          reported.push_back(copied);
                                          reportedTotal = total;
                                          return true;
                                      }));
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(folder.Read(L"copy.exe") == bytes);
    EXPECT_EQ(reportedTotal, bytes.size());
    // Blocks of 1 MiB would give six reports, five full ones and one for the last 17 bytes; larger
    // blocks would give fewer and fail here.
    EXPECT_GE(reported.size(), 6u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    WIN32_FILE_ATTRIBUTE_DATA copy{};
    ASSERT_TRUE(
        GetFileAttributesExW((folder.Path() + L"copy.exe").c_str(), GetFileExInfoStandard, &copy));
    EXPECT_EQ(copy.ftLastWriteTime.dwLowDateTime, lastWrite.dwLowDateTime);
    EXPECT_EQ(copy.ftLastWriteTime.dwHighDateTime, lastWrite.dwHighDateTime);

    auto reopened = files->OpenForCopying(source);
    ASSERT_TRUE(reopened.ok());
    auto stopped = files->CopyWholeFile(
        *reopened.value(), folder.Path() + L"stopped.exe",
        [](std::uint64_t copied, std::uint64_t) { return copied < 2 * 1024 * 1024; });
    // The callback returns false once 2 MiB are reached, and the copy then ends with the layer's
    // own cancel code, so a caller can tell a stop from a system error.
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->code, own_error::kCancelled);
    EXPECT_TRUE(folder.Read(L"source.exe") == bytes);
}

// The lock excludes every other opener and vanishes with its handle.
TEST(Win32FileSystemTest, TheFolderLockIsExclusiveAndLeavesNoFile) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    const std::wstring path = folder.Path() + L"~tarnwick.lock";
    auto first = files->TryLock(path);
    ASSERT_TRUE(first.ok());
    // The second attempt comes from the same process, so the lock also separates two users within
    // one program.
    auto second = files->TryLock(path);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    // This reader permits all sharing, so its refusal can come only from the handle that holds the
    // lock.
    UniqueFile reader(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(reader) << "not even a reader that shares everything gets in";
    first.value().reset();
    EXPECT_EQ(folder.Listing(), L"");
    // Releasing the lock leaves the name free to be locked again.
    EXPECT_TRUE(files->TryLock(path).ok());
}

// Wine answers "more data" for the final path of a handle in a long folder, whatever the
// buffer; Windows refuses plain paths of that length. Every operation works there all the
// same, and a probe file and the lock leave nothing behind.
TEST(Win32FileSystemTest, EveryOperationWorksInALongFolder) {
    TempFolder root;
    auto files = CreateSystemFileSystem();
    // MAX_PATH is 260 with the closing NUL, so the lengths begin right at the limit for plain
    // paths, and a file name added to the folder goes beyond it.
    for (const std::size_t length : {259u, 300u, 1000u, 3800u}) {
        const testing::LongFolder longFolder(root.Path(), length);
        const std::wstring& folder = longFolder.Path();
        SCOPED_TRACE(folder.size());
        ASSERT_NE(GetFileAttributesW((L"\\\\?\\" + folder).c_str()), INVALID_FILE_ATTRIBUTES);
        {
            // The lock lives only in this block. Were it held longer, its file would still exist
            // when the folder is checked for leftovers at the end.
            auto lock = files->TryLock(folder + L"~tarnwick.lock");
            ASSERT_TRUE(lock.ok()) << lock.error().description;
        }
        auto written = files->CreateNewFile(folder + L"a.tmp");
        ASSERT_TRUE(written.ok()) << written.error().description;
        EXPECT_FALSE(written.value()->Write("new"));
        // The file has to be closed before it is moved below.
        EXPECT_FALSE(written.value()->Close());
        EXPECT_FALSE(files->CheckOwnFile(folder + L"a.tmp", OwnFileUse::kRemoval));
        EXPECT_FALSE(files->MoveIntoPlace(folder + L"a.tmp", folder + L"final.ini"));
        {
            // The block closes the source before the next move replaces that very file; an open
            // file would not be replaced.
            auto source = files->OpenForCopying(folder + L"final.ini");
            ASSERT_TRUE(source.ok()) << source.error().description;
            // An empty callback is allowed: the copy then runs to its end without reporting.
            EXPECT_FALSE(files->CopyWholeFile(*source.value(), folder + L"b.tmp", {}));
        }
        EXPECT_FALSE(files->MoveIntoPlace(folder + L"b.tmp", folder + L"final.ini"));
        auto facts = files->FactsOf(folder + L"final.ini");
        ASSERT_TRUE(facts.ok());
        EXPECT_EQ(facts.value().kind, EntryKind::kFile);
        // The three bytes of "new" have by now gone through a create, a move, a copy and a
        // replace.
        EXPECT_EQ(facts.value().size, 3u);
        auto found = files->FindFiles(folder, L"final", L".ini");
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(found.value(), std::vector<std::wstring>{L"final.ini"});
        auto same = files->IsSameFolder(folder, folder + L".\\");
        ASSERT_TRUE(same.ok());
        EXPECT_TRUE(same.value());
        EXPECT_FALSE(files->RemoveFile(folder + L"final.ini"));
        auto transient = files->CreateTransientFile(folder + L"Dummy.txt");
        ASSERT_TRUE(transient.ok()) << transient.error().description;
        EXPECT_FALSE(transient.value()->Close());
        EXPECT_EQ(files->FactsOf(folder + L"Dummy.txt").value().kind, EntryKind::kMissing);
        // Empty prefix and suffix match every name, so an empty result shows that no regular file
        // is left.
        EXPECT_EQ(files->FindFiles(folder, L"", L"").value(), std::vector<std::wstring>{});
    }
}

// A file made to go with its handle goes also when the handle is closed without Close, as
// when the process ends.
TEST(Win32FileSystemTest, ATransientFileGoesWithItsHandle) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    auto file = files->CreateTransientFile(folder.Path() + L"Dummy.txt");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(folder.Listing(), L"Dummy.txt");
    file.value().reset();
    EXPECT_EQ(folder.Listing(), L"");
}

TEST(Win32FileSystemTest, FindFilesTakesOnlyRegularFilesByPrefixAndSuffix) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    // Only the first name fits. The others fail by suffix, by prefix, and by having ".tmp" in the
    // middle instead of at the end; the folder made below fits by name but is no regular file.
    for (const wchar_t* name :
         {L"~tarnwick0123abcd.tmp", L"~tarnwick.lock", L"other.tmp", L"~tarnwickX.tmp.bak"}) {
        folder.Write(name, "");
    }
    folder.MakeSubfolder(L"~tarnwickDIR.tmp");
    auto found = files->FindFiles(folder.Path(), L"~tarnwick", L".tmp");
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), std::vector<std::wstring>{L"~tarnwick0123abcd.tmp"});
    EXPECT_TRUE(files->FindFiles(folder.Path(), L"none", L".tmp").value().empty());
    // A folder that does not exist is an error, unlike a folder in which nothing matches.
    EXPECT_FALSE(files->FindFiles(folder.Path() + L"missing\\", L"~", L".tmp").ok());
}

// Whether `path` has an access rule of its own that lets `sid` read.
bool AllowsReading(const std::wstring& path, PSID sid) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    // The list points into the descriptor's memory, so the descriptor is kept until the function
    // returns and is freed on each way out.
    const UniqueAny<LocalMemoryTraits<PSECURITY_DESCRIPTOR>> owned(descriptor);
    // A null list means that the file has no list of rules at all, so there is no entry to find.
    for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (GetAce(dacl, index, reinterpret_cast<void**>(&ace)) &&
            ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(reinterpret_cast<PSID>(&ace->SidStart), sid)) {
            return true;
        }
    }
    return false;
}

// The new file takes the earlier one's place in one rename, and with what an administrator
// gave the earlier one: its own access rules and its attributes.
TEST(Win32FileSystemTest, AReplacedFileKeepsItsAccessRulesAndAttributes) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    folder.Write(L"final.exe", "old");
    folder.Write(L"new.tmp", "new");
    const std::wstring final = folder.Path() + L"final.exe";
    PSID users = nullptr;
    // The SID of the built-in Users group is the same on every system, while the group's name
    // depends on the language.
    ASSERT_TRUE(ConvertStringSidToSidW(L"S-1-5-32-545", &users));
    const UniqueAny<LocalMemoryTraits<PSID>> ownedSid(users);
    EXPLICIT_ACCESSW rule{};
    rule.grfAccessPermissions = GENERIC_READ;
    rule.grfAccessMode = GRANT_ACCESS;
    rule.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    // With TRUSTEE_IS_SID this field carries a pointer to the SID, although its type is that of a
    // string.
    rule.Trustee.ptstrName = static_cast<LPWSTR>(users);
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &rule, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
    const UniqueAny<LocalMemoryTraits<PACL>> ownedAcl(acl);
    // The protected flag cuts off inheritance from the folder, so the rule found later can only be
    // the file's own.
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(final.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(SetFileAttributesW(final.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Asked before the move, so that a file system that never stored the rule is not mistaken for
    // a move that lost it.
    const bool rulesKept = AllowsReading(final, users);

    ASSERT_FALSE(files->MoveIntoPlace(folder.Path() + L"new.tmp", final));

    EXPECT_EQ(folder.Read(L"final.exe"), "new");
    EXPECT_EQ(folder.Listing(), L"final.exe");
    // new.tmp was never hidden, so the attribute can only come from the file it replaced.
    EXPECT_NE(GetFileAttributesW(final.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    // Where the file system keeps access rules at all (Wine keeps them only where it can
    // store extended attributes).
    if (rulesKept) {
        EXPECT_TRUE(AllowsReading(final, users)) << "the earlier file's own rule";
    }
}

// A reader of the earlier file (a workstation's updater, say) makes the replace fail; the
// earlier file stays as it was and nothing else is left in the folder. A reader that shares
// deletion passes the check, but no open file is ever replaced: the replace is one rename,
// which waits for the last reader. Either reader's refusal is the sharing violation that
// set-up and extract wait out.
TEST(Win32FileSystemTest, AnOpenFileIsNotReplacedWhateverItsReaderShares) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    folder.Write(L"final.exe", "old");
    folder.Write(L"new.tmp", "new");
    const std::wstring final = folder.Path() + L"final.exe";
    EXPECT_FALSE(files->CheckNotInUse(final));
    // A file that does not exist counts as not in use, so a first copy into a folder passes the
    // check.
    EXPECT_FALSE(files->CheckNotInUse(folder.Path() + L"missing.exe"));
    for (const DWORD sharing :
         {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_DELETE}}) {
        UniqueFile reader(
            CreateFileW(final.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(reader);
        const Status inUse = files->CheckNotInUse(final);
        // The check objects only to the reader that does not share deletion. For the other one it
        // passes, yet the move below still fails, so a passed check does not promise that the
        // replace will work.
        EXPECT_EQ(inUse.has_value(), (sharing & FILE_SHARE_DELETE) == 0);
        const Status replaced = files->MoveIntoPlace(folder.Path() + L"new.tmp", final);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(replaced->code, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(folder.Read(L"final.exe"), "old");
        EXPECT_EQ(folder.Listing(), L"final.exe new.tmp");
    }
    // Each reader closed at the end of its round, and new.tmp survived both refusals, so the same
    // move now goes through.
    ASSERT_FALSE(files->MoveIntoPlace(folder.Path() + L"new.tmp", final));
    EXPECT_EQ(folder.Read(L"final.exe"), "new");
}

TEST(Win32FileSystemTest, FactsComeFromTheFolderAlone) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    folder.Write(L"a.exe", "12345");
    folder.MakeSubfolder(L"sub");
    const std::wstring path = folder.Path() + L"a.exe";
    UniqueFile writer(
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    const FILETIME time{0x12345678, 0x01d00000};
    ASSERT_TRUE(SetFileTime(writer.get(), nullptr, nullptr, &time));
    writer.reset();
    auto facts = files->FactsOf(path);
    ASSERT_TRUE(facts.ok());
    EXPECT_EQ(facts.value().kind, EntryKind::kFile);
    EXPECT_EQ(facts.value().size, 5u);
    // The two halves of the FILETIME are joined into one number: high 0x01d00000, low 0x12345678.
    EXPECT_EQ(facts.value().lastWrite, 0x01d0000012345678u);
    EXPECT_EQ(files->FactsOf(folder.Path() + L"sub").value().kind, EntryKind::kOther);
    // A missing file is a successful answer with its own kind, so callers need no error handling
    // to ask whether a file exists.
    EXPECT_EQ(files->FactsOf(folder.Path() + L"none").value().kind, EntryKind::kMissing);
}

TEST(Win32FileSystemTest, DescriptionsHaveNoFinalPeriodOrLineEnd) {
    const std::wstring description = DescribeSystemError(ERROR_ACCESS_DENIED);
    ASSERT_FALSE(description.empty());
    // Descriptions are set into longer messages, before a bracket or a closing period, where a
    // period or line end of their own would break the sentence.
    EXPECT_NE(description.back(), L'.');
    EXPECT_EQ(description.find_first_of(L"\r\n"), std::wstring::npos);
}

}  // namespace
}  // namespace tarnwick
