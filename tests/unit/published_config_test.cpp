// A published configuration file that another reader may read differently than Tarnwick is
// refused, each for its reason and with the line where it was found; its unambiguous twins
// are accepted.
#include "server/published_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/code_page.h"
#include "server/line_reader.h"
#include "support/case_name.h"
#include "support/faulty_file_system.h"
#include "support/replace_all.h"
#include "support/temp_folder.h"
#include "support/utf16_text.h"

namespace tarnwick {
namespace {

using testing::CaseName;
using testing::ReplaceAll;
using testing::TempFolder;
using testing::Utf16Text;

constexpr unsigned kWindows1252 = 1252;
const std::wstring kConfig = L"update.ini";

// kElsewhere is a file that reads clearly but has an address leading to another folder than its
// own.
enum class Verdict { kAccepted, kElsewhere, kAmbiguous };

// One file and the judgement expected for it. The ambiguity is compared only when the verdict is
// kAmbiguous.
struct FileCase {
    const char* name;
    std::string file;  // "{F}" stands for the folder
    Verdict verdict;
    Ambiguity ambiguity;  // kAmbiguous: what makes it so; "{F}" in the address too
};

FileCase Accepted(const char* name, std::string file) {
    return FileCase{name, std::move(file), Verdict::kAccepted, Ambiguity{}};
}

FileCase Elsewhere(const char* name, std::string file) {
    return FileCase{name, std::move(file), Verdict::kElsewhere, Ambiguity{}};
}

// Lines count from 1, and an earlierLine of 0 means that there is none. Only cases with several
// installer entries give an earlier line, and only addresses across a line end give an address.
FileCase Ambiguous(const char* name, std::string file, AmbiguityKind kind, std::size_t line,
                   std::size_t earlierLine = 0, std::wstring address = {}) {
    return FileCase{name, std::move(file), Verdict::kAmbiguous,
                    Ambiguity{kind, line, earlierLine, std::move(address)}};
}

// Each test gets a folder of its own with a real file system behind it, because the addresses in
// the file are judged against the folder that holds it.
class PublishedConfigTest : public ::testing::Test {
  protected:
    PublishedConfigTest() : files_(CreateSystemFileSystem()) {}

    Result<PublishedConfig> Read(const std::string& file) {
        // The folder's path is known only at run time, so it is filled in here. The file is
        // written anew on each call, which lets one test read several contents in turn.
        share_.Write(kConfig, ReplaceAll(file, "{F}", Folder()));
        return ReadPublishedConfig(*files_, share_.Path(), kConfig, kWindows1252);
    }

    // The path goes into the file as bytes of the code page in which the file is then read. This
    // needs a temporary folder whose path Windows-1252 can express.
    std::string Folder() const { return EncodeText(kWindows1252, share_.Path()).value(); }

    TempFolder share_;
    std::unique_ptr<FileSystem> files_;
};

class AmbiguousFileTest : public PublishedConfigTest,
                          public ::testing::WithParamInterface<FileCase> {};

TEST_P(AmbiguousFileTest, IsJudgedAsEveryReaderReadsIt) {
    const FileCase& sample = GetParam();
    auto config = Read(sample.file);
    // A refused file is no error: reading succeeds, and the refusal stands in the result.
    ASSERT_TRUE(config.ok()) << ::testing::PrintToString(config.error().description);
    // A file is accepted only if it has neither an ambiguity nor an address elsewhere.
    const Verdict verdict = config.value().ambiguity               ? Verdict::kAmbiguous
                            : !config.value().otherAddress.empty() ? Verdict::kElsewhere
                                                                   : Verdict::kAccepted;
    ASSERT_EQ(verdict, sample.verdict);
    if (verdict == Verdict::kAccepted) {
        // Having nothing to object to is not enough, since at least one address must have named
        // the folder.
        EXPECT_GT(config.value().addressesOfFolder, 0u);
        EXPECT_EQ(config.value().folderAsWritten, share_.Path());
    }
    // The ambiguity is dereferenced below and exists for this verdict only.
    if (verdict != Verdict::kAmbiguous) return;
    const Ambiguity& ambiguity = *config.value().ambiguity;
    EXPECT_EQ(ambiguity.kind, sample.ambiguity.kind);
    EXPECT_EQ(ambiguity.line, sample.ambiguity.line);
    EXPECT_EQ(ambiguity.earlierLine, sample.ambiguity.earlierLine);
    // The address is expected with the real folder in it, just as the file was written.
    EXPECT_EQ(ambiguity.address, ReplaceAll(sample.ambiguity.address, L"{F}", share_.Path()));
}

// These two lengths lie on either side of the limit, one byte apart.
const std::string kOverTheBound(kLongestJudgedLine + 1, 'x');
const std::string kAtTheBound(kLongestJudgedLine, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, AmbiguousFileTest,
    ::testing::Values(
        // A comment for Tarnwick, an address for a reader that ends the line at the LF.
        Ambiguous("LoneLineFeedInAComment", ";note\nURL=file://\\\\evil\\x\\\r\nURL=file://{F}\r\n",
                  AmbiguityKind::kLoneLineFeed, 1),
        Ambiguous("LoneLineFeedInTheThirdLine",
                  "[Update]\r\nURL=file://{F}\r\nA=1\nB=2\r\nServerFileName=a.exe\r\n",
                  AmbiguityKind::kLoneLineFeed, 3),
        Ambiguous("LoneLineFeedFirst", "\nURL=file://{F}\r\n", AmbiguityKind::kLoneLineFeed, 1),
        Ambiguous("LoneLineFeedAfterALoneCarriageReturn", "URL=file://{F}\rA=1\nB\r\n",
                  AmbiguityKind::kLoneLineFeed, 2),
        Ambiguous("LoneLineFeedAtTheEnd", "URL=file://{F}\r\n\n", AmbiguityKind::kLoneLineFeed, 2),
        Accepted("CarriageReturnLineFeedTwin", ";note\r\nURL=file://{F}\r\n"),
        Elsewhere("TheCommentedAddressInTheTwin", ";note\r\nURL=file://\\\\evil\\x\\\r\n"),
        // Tarnwick skips the line, Windows' reader reads it.
        Ambiguous("LineOverTheBound",
                  "URL=file://{F}\r\n" + kOverTheBound + "\r\nServerFileName=a.exe\r\n",
                  AmbiguityKind::kLineOverTheBound, 2),
        Ambiguous("LastLineOverTheBound", "URL=file://{F}\r\n" + kOverTheBound,
                  AmbiguityKind::kLineOverTheBound, 2),
        Ambiguous("LineOverTheBoundOfLinesJoinedByLoneCarriageReturns",
                  "URL=file://{F}\r\n" + kAtTheBound.substr(1) + "\r" + "xx\r\n",
                  AmbiguityKind::kLineOverTheBound, 2),
        Accepted("LineAtTheBound",
                 "URL=file://{F}\r\n" + kAtTheBound + "\r\nServerFileName=a.exe\r\n"),
        Accepted("LastLineAtTheBoundEndingInACarriageReturn",
                 "URL=file://{F}\r\n" + kAtTheBound + "\r"),
        // Tarnwick takes the last entry, Windows' reader the first.
        Ambiguous("TwoInstallerEntries",
                  "[Update]\r\nServerFileName=setup.exe\r\nURL=file://{F}\r\n"
                  "ServerFileName=evil.exe\r\n",
                  AmbiguityKind::kSeveralInstallerEntries, 4, 2),
        Ambiguous("AnIndentedSecondEntry",
                  "URL=file://{F}\r\n\t serverfilename = evil.exe\r\nServerFileName=a.exe\r\n",
                  AmbiguityKind::kSeveralInstallerEntries, 3, 2),
        Accepted("OneInstallerEntry",
                 "[Update]\r\nServerFileName=setup.exe\r\nURL=file://{F}\r\n"
                 "; ServerFileName=evil.exe\r\nMyServerFileName=x\r\n"),
        // Windows' reader drops the blanks around "=" and names another file than Tarnwick.
        Ambiguous("BlanksAroundTheEntrysSign", "URL=file://{F}\r\nServerFileName = a.exe\r\n",
                  AmbiguityKind::kInstallerEntryReadOtherwise, 2),
        Ambiguous("ABlankAfterTheEntrysSign", "ServerFileName=\" a.exe\"\r\nURL=file://{F}\r\n",
                  AmbiguityKind::kInstallerEntryReadOtherwise, 1),
        Ambiguous("AnotherSeparator", "ServerFileName:a.exe\r\nURL=file://{F}\r\n",
                  AmbiguityKind::kInstallerEntryReadOtherwise, 1),
        Accepted("AQuotedEntry", "ServerFileName=\"a b.exe\"  \r\nURL=file://{F}\r\n"),
        Accepted("TheEntrysNameAlone", "ServerFileName\r\nURL=file://{F}\r\n"),
        // A reader that ends lines at LF alone reads the two lines as one, without the comment.
        Ambiguous("AddressAcrossALoneCarriageReturn",
                  "URL=file://{F}\r\nMirror=http://upd.example/\r;file://\\\\evil\\x\\\r\n",
                  AmbiguityKind::kAddressAcrossLineEnd, 2, 0, L"file://\\\\evil\\x\\"),
        Ambiguous("AnAddressRunOnPastALoneCarriageReturn", "URL=file://{F}\rDir=..\\..\\evil\\\r\n",
                  AmbiguityKind::kAddressAcrossLineEnd, 1, 0, L"file://{F}\rDir=..\\..\\evil\\"),
        Accepted("TheCommentOnItsOwnLine",
                 "URL=file://{F}\r\nMirror=http://upd.example/\r\n;file://\\\\evil\\x\\\r\n"),
        Accepted("ALoneCarriageReturnBeforeTheAddress", "A=1\rURL=file://{F}\r\n"),
        Accepted("NoLineEndAtTheEnd", "[Update]\r\nURL=file://{F}"),
        // Windows' reader reads the UTF-16 text, Tarnwick the lines that its bytes spell after
        // it, where no byte 0 falls.
        Ambiguous("Utf16TextBeforeTarnwicksLines",
                  Utf16Text("[Update]\rURL=file://\\\\evil\\x\\\rServerFileName=evil.exe\r") +
                      "\r\rServerFileName=a.exe\r\nURL=file://{F}",
                  AmbiguityKind::kNulByte, 1),
        Ambiguous("NulInTheLastLine",
                  "URL=file://{F}\r\nServerFileName=a.exe" + std::string(1, '\0'),
                  AmbiguityKind::kNulByte, 2)),
    CaseName());

// The first of two refusals in the file is the one given: reading stops there.
TEST_F(PublishedConfigTest, ReadingStopsAtTheFirstReasonToRefuse) {
    auto elsewhereFirst = Read("URL=file://\\\\evil\\x\\\r\nA=1\nB\r\n");
    ASSERT_TRUE(elsewhereFirst.ok());
    EXPECT_EQ(elsewhereFirst.value().otherAddress, L"file://\\\\evil\\x\\");
    EXPECT_FALSE(elsewhereFirst.value().ambiguity);
    // The same two lines the other way round: now the LF is met first and the address stays empty.
    auto ambiguousFirst = Read("A=1\nB\r\nURL=file://\\\\evil\\x\\\r\n");
    ASSERT_TRUE(ambiguousFirst.ok());
    EXPECT_EQ(ambiguousFirst.value().otherAddress, L"");
    ASSERT_TRUE(ambiguousFirst.value().ambiguity);
}

// A file that names the folder through a link on every line looks the link up once.
TEST_F(PublishedConfigTest, EachSpellingOfTheFolderIsLookedUpOnce) {
    // The link lies in a second folder and leads to the share, so its path is a different spelling
    // of the same place and cannot be matched by comparing text alone.
    const TempFolder root;
    std::error_code error;
    std::filesystem::create_directory_symlink(share_.Native(), root.Native(L"Link"), error);
    // Making a link may need a right that the account lacks, as on Windows. That says nothing
    // about the code under test, so the test is skipped and does not fail.
    if (error) GTEST_SKIP() << "no link to a folder can be made here: " << error.message();
    std::string file;
    const std::string link = EncodeText(kWindows1252, root.Path() + L"Link\\").value();
    for (int line = 0; line < 1000; ++line) file += "URL=file://" + link + "\r\n";
    // The file is written directly, because Read would use the plain file system and not the
    // counting one.
    share_.Write(kConfig, file);
    // Wraps the real file system, so the link is truly resolved while the calls are counted.
    testing::FaultyFileSystem counted(*files_);
    auto config = ReadPublishedConfig(counted, share_.Path(), kConfig, kWindows1252);
    ASSERT_TRUE(config.ok());
    // Each of the lines still counts as an address of the folder, although the lookup is shared.
    EXPECT_EQ(config.value().addressesOfFolder, 1000u);
    // The answer for a spelling has to be remembered. A lookup for each address would bring the
    // count to 1000, which is slow on a network share.
    EXPECT_EQ(counted.Count(testing::Operation::kIdentify), 1);
}

}  // namespace
}  // namespace tarnwick
