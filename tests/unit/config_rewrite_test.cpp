#include <gtest/gtest.h>

#include <random>

#include "platform/code_page.h"
#include "server/config_rewrite.h"
#include "server/installer_entry.h"
#include "server/line_reader.h"
#include "support/case_name.h"
#include "support/faulty_file_system.h"
#include "support/memory_file.h"
#include "support/replace_all.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::FaultyFileSystem;
using testing::Operation;
using testing::ReplaceAll;
using testing::TempFolder;

constexpr unsigned kWindows1252 = 1252;
// Ends in a slash because the folder path that takes its place ends in a separator too, so a file
// name after the URL still follows a separator after the rewrite.
constexpr char kUrl[] = "http://upd.example.invalid/app/";
const std::wstring kConfig = L"update.ini";

class RewriteTest : public ::testing::Test {
  protected:
    RewriteTest() : files_(CreateSystemFileSystem()) {}

    RewriteRequest Request(unsigned codePage = kWindows1252) const {
        // std::end of a char array lies behind the terminating NUL, hence the - 1: with the NUL in
        // the search text, the URL in the test files would no longer match. Widening char by char
        // is enough because the URL is pure ASCII.
        return RewriteRequest{program_.Path(), target_.Path(), kConfig,
                              std::wstring(std::begin(kUrl), std::end(kUrl) - 1), codePage};
    }

    // The replacement text as it stands in the file.
    std::string LocalUrl() const {
        // Encoded as UTF-8 although requests default to Windows-1252; the two give the same bytes
        // as long as the temporary path is ASCII.
        return "file://" + EncodeText(kCodePageUtf8, target_.Path()).value();
    }

    // The rewrite reads from program_ and writes to target_. GoogleTest builds a new fixture for
    // each test, so no test sees files of another.
    TempFolder program_;
    TempFolder target_;
    std::unique_ptr<FileSystem> files_;
};

// One source file and what must come of it. An empty installerName means that the source has no
// installer entry.
struct RewriteCase {
    const char* name;
    std::string source;
    std::string target;  // "{L}" stands for the local URL
    std::wstring installerName;
};

// Takes WithParamInterface rather than TestWithParam, because RewriteTest already derives from
// ::testing::Test and a second such base would make the class ambiguous.
class RewriteCasesTest : public RewriteTest, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(RewriteCasesTest, WritesEveryLineWithTheUrlReplaced) {
    program_.Write(kConfig, GetParam().source);
    auto name = RewriteForLocalServer(*files_, Request());
    ASSERT_TRUE(name.ok()) << ::testing::PrintToString(name.error().description);
    EXPECT_EQ(name.value(), GetParam().installerName);
    // The placeholder is filled in only here because the folder's path is not known until the
    // fixture exists, while the cases are built before any test runs.
    EXPECT_EQ(target_.Read(kConfig), ReplaceAll(GetParam().target, "{L}", LocalUrl()));
    EXPECT_EQ(program_.Read(kConfig), GetParam().source) << "the source never changes";
    EXPECT_EQ(target_.Listing(), kConfig) << "no temporary file remains";
}

// CR and CR LF both end a line and come out as CR LF, so the four bytes "a\rb\r" become six. A
// lone LF is ordinary content: in LoneLfStaysInTheLine the whole file is one line, the installer
// name runs on to its last LF, and the missing line end is added behind it. An empty file has no
// line and therefore gains no line end. The URL is matched with exact letter case.
INSTANTIATE_TEST_SUITE_P(
    Lines, RewriteCasesTest,
    ::testing::Values(RewriteCase{"TwoInOneLine", std::string("a=") + kUrl + " b=" + kUrl + "x\r\n",
                                  "a={L} b={L}x\r\n", L""},
                      RewriteCase{"OtherLetterCaseKept", "u=HTTP://UPD.example.invalid/app/\r\n",
                                  "u=HTTP://UPD.example.invalid/app/\r\n", L""},
                      RewriteCase{"NoOverlap", std::string(kUrl) + kUrl + "\r\n", "{L}{L}\r\n",
                                  L""},
                      RewriteCase{"CrOnly", "a\rb\r", "a\r\nb\r\n", L""},
                      RewriteCase{"CrLf", "a\r\nb\r\n", "a\r\nb\r\n", L""},
                      RewriteCase{"LoneLfStaysInTheLine", "ServerFileName=x.exe\nb\n",
                                  "ServerFileName=x.exe\nb\n\r\n", L"x.exe\nb\n"},
                      RewriteCase{"NoFinalLineEnd", "a\r\nServerFileName=s.exe",
                                  "a\r\nServerFileName=s.exe\r\n", L"s.exe"},
                      RewriteCase{"EmptyFile", "", "", L""},
                      RewriteCase{"EmptyAndBlankLines", "\r\n   \r\n\r\n", "\r\n   \r\n\r\n", L""}),
    testing::CaseName());

// The installer name of an entry whose value held the URL holds the replacement.
TEST_F(RewriteTest, InstallerNameFromChangedLineHoldsTheLocalUrl) {
    program_.Write(kConfig, std::string("ServerFileName=") + kUrl + "s.exe\r\n");
    auto name = RewriteForLocalServer(*files_, Request());
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(name.value(), L"file://" + target_.Path() + L"s.exe");
}

TEST_F(RewriteTest, EveryByteValueRoundTripsInEveryCodePage) {
    std::string line;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r') line.push_back(static_cast<char>(byte));
    }
    // Invalid and truncated multi-byte sequences as well.
    const std::string source = line + "\r\n\xC3\r\n\xE2\x82\r\n\xF0\x9F\x98\r\n\xFF\xFE\r\n";
    std::vector<unsigned> codePages = {kWindows1252, kCodePageUtf8};
#ifdef _WIN32
    // These depend on the conversion tables of Windows. The first four are double-byte code pages,
    // where a lead byte and the byte after it form one character.
    codePages.insert(codePages.end(), {932u, 936u, 949u, 950u, 1251u, 1253u});
#endif
    for (const unsigned codePage : codePages) {
        program_.Write(kConfig, source);
        auto name = RewriteForLocalServer(*files_, Request(codePage));
        ASSERT_TRUE(name.ok()) << "code page " << codePage;
        // The source holds no URL, so nothing may change, not even bytes that the code page cannot
        // decode. A rewrite that sent the whole line through wide text and back could lose those.
        EXPECT_EQ(target_.Read(kConfig), source) << "code page " << codePage;
    }
}

TEST(ReplaceOccurrencesTest, MatchesOnlyAtCharacterBoundaries) {
    CodePageLayout doubleByte;
    doubleByte.kind = CodePageLayout::Kind::kDoubleByte;
    // The table is indexed by byte value, and 0x81 is the only lead byte set here. The literals
    // below are split after "\x81" because "A" is a hex digit and would otherwise be read as part
    // of the escape.
    doubleByte.leadByte[0x81] = true;
    // "\x81\x41" is one character whose second byte is "A"; the "A" after it is a match.
    EXPECT_EQ(ReplaceOccurrences("\x81"
                                 "AA",
                                 "A", "<>", doubleByte),
              "\x81"
              "A<>");
    // The first "A" stands alone and matches, the second belongs to the character begun by 0x81
    // and is skipped, and the third matches again.
    EXPECT_EQ(ReplaceOccurrences("A\x81"
                                 "AA",
                                 "A", "<>", doubleByte),
              "<>\x81"
              "A<>");
    const auto utf8 = LayoutOfCodePage(kCodePageUtf8);
    ASSERT_TRUE(utf8);
    // 0xBC occurs twice, but each time as the second byte of a two-byte character, so a match
    // there would cut the character in half.
    EXPECT_EQ(ReplaceOccurrences("\xC3\xBC\xC3\xBC", "\xBC", "x", *utf8), "\xC3\xBC\xC3\xBC");
    // The first two letters become "a" and the search goes on behind them, where a single "a" is
    // too short to match. Searching the inserted text again would shrink the result to "a".
    EXPECT_EQ(ReplaceOccurrences("aaa", "aa", "a", *utf8), "aa") << "inserted text is not searched";
}

// Collects the output in memory, in the order of the calls. Each operation returns an empty
// Status, which means success, so a failed rewrite in the test below cannot come from the output.
class StringOutputFile final : public OutputFile {
  public:
    Status Write(std::string_view bytes) override {
        written.append(bytes);
        return std::nullopt;
    }
    Status Flush() override { return std::nullopt; }
    Status Close() override { return std::nullopt; }

    std::string written;
};

// The rewrite as the rules say it, one line at a time.
std::pair<std::string, std::wstring> RewrittenLineByLine(const std::string& source,
                                                         const RewriteBytes& rewrite) {
    // The random sources have at most 39 pieces of up to 16 bytes, 624 bytes in all, so 4096
    // delivers each in one read and the reference never meets a line end split between reads.
    testing::MemoryInputFile file(source, 4096);
    LineReader reader(file);
    std::string rewritten;
    std::wstring installerName;
    std::string line;
    while (reader.Next(line).value()) {
        // CR ends a line and so is not part of one, which means that a search text containing CR
        // cannot match here. LF can be inside a line, so "\nA" is still searched for.
        const std::string changed =
            rewrite.find.find('\r') == std::string::npos
                ? ReplaceOccurrences(line, rewrite.find, rewrite.replacement, rewrite.layout)
                : line;
        // Looks at the changed line, not the one read, and overwrites an earlier find: with
        // several entries the last one counts, and with none the name stays empty.
        if (auto value = InstallerEntryValue(changed, rewrite.codePage, rewrite.layout)) {
            installerName = *value;
        }
        rewritten += changed + "\r\n";
    }
    return {rewritten, installerName};
}

// Files of many short lines, read in pieces of every size that matters, come out as the
// line-by-line rewrite says: line ends straddling reads, URLs after lone LFs and at line
// starts, entries after lone CRs, multi-byte characters around the URL.
TEST(WriteRewriteTest, EqualsTheLineByLineRewrite) {
    CodePageLayout doubleByte;
    doubleByte.kind = CodePageLayout::Kind::kDoubleByte;
    doubleByte.leadByte[0x81] = true;
    const CodePageLayout layouts[] = {CodePageLayout{}, doubleByte,
                                      LayoutOfCodePage(kCodePageUtf8).value()};
    // Chosen so that neighbours combine: "\r" and "\n" into one line end, "\xC3" and "\xA9" into
    // one UTF-8 character, "\x81" and "A" into one double-byte character. The same pieces also
    // turn up alone, as lone line ends or broken characters.
    const std::string pieces[] = {"\r",
                                  "\n",
                                  "\r\n",
                                  "A",
                                  "hA",
                                  "\x81",
                                  "\xC3",
                                  "\xA9",
                                  "ServerFileName=",
                                  "sErVeRfIlEnAmE\"x",
                                  "=",
                                  "\""};
    // The fixed seed makes a failure repeatable. The standard defines the numbers this engine
    // yields, whereas the results of its distributions may differ between libraries, so the code
    // below uses the remainder instead.
    std::mt19937 random(11);
    for (const CodePageLayout& layout : layouts) {
        // "Server" hits the key of the installer entry itself, so the returned name shows whether
        // the entry was looked up before or after the replacement.
        for (const std::string find : {"A", "hA", "\nA", "A\r",
                                       "\x81"
                                       "A",
                                       "Server", ""}) {
            const RewriteBytes rewrite{find, "<local>", kWindows1252, layout};
            for (int round = 0; round < 150; ++round) {
                std::string source;
                // Draws 0 to 39 pieces, so empty sources occur as well.
                for (std::size_t count = random() % 40; count > 0; --count) {
                    source += pieces[random() % std::size(pieces)];
                }
                const auto expected = RewrittenLineByLine(source, rewrite);
                // Pieces of one byte split every CR LF and every multi-byte character between
                // reads, 2 and 5 split them at changing places, and 4096 takes the source whole.
                // The expected result is computed once, since it must not depend on the size.
                for (const std::size_t piece : {1u, 2u, 5u, 4096u}) {
                    testing::MemoryInputFile file(source, piece);
                    StringOutputFile output;
                    auto name = WriteRewrite(file, output, rewrite);
                    ASSERT_TRUE(name.ok());
                    ASSERT_EQ(output.written, expected.first)
                        << ::testing::PrintToString(source) << " find "
                        << ::testing::PrintToString(find) << " pieces of " << piece;
                    ASSERT_EQ(name.value(), expected.second) << ::testing::PrintToString(source);
                }
            }
        }
    }
}

TEST_F(RewriteTest, FolderTheCodePageCannotRepresentFailsWithoutWriting) {
    const std::wstring folderName = L"Zie\u0142";  // not in Windows-1252
    target_.MakeSubfolder(folderName);
    program_.Write(kConfig, std::string("u=") + kUrl + "\r\n");
    RewriteRequest request = Request();
    // The folder name becomes part of the replacement text, so the request cannot be carried out
    // in the default code page. The trailing separator keeps the form of the other folder paths.
    request.targetFolder = target_.Path() + folderName + L"\\";
    auto name = RewriteForLocalServer(*files_, request);
    ASSERT_FALSE(name.ok());
    EXPECT_EQ(name.error().code, own_error::kNotRepresentable);
    EXPECT_NE(name.error().description.find(request.targetFolder), std::wstring::npos);
    EXPECT_FALSE(target_.Exists(folderName + L"/" + kConfig));

    // The same request with only the code page changed succeeds, which shows that the one letter
    // was the reason for the refusal.
    request.codePage = kCodePageUtf8;
    EXPECT_TRUE(RewriteForLocalServer(*files_, request).ok()) << "UTF-8 represents it";
}

TEST_F(RewriteTest, SourceFolderAsTargetIsRefusedAndTheSourceKept) {
    const std::string source = std::string("u=") + kUrl + "\r\n";
    program_.Write(kConfig, source);
    RewriteRequest request = Request();
    // The second spelling names the same folder by way of ".", so comparing the two paths as text
    // would not notice it.
    for (const std::wstring& spelling : {program_.Path(), program_.Path() + L".\\"}) {
        request.targetFolder = spelling;
        auto name = RewriteForLocalServer(*files_, request);
        ASSERT_FALSE(name.ok());
        EXPECT_EQ(name.error().description,
                  L"Zielverzeichnis und Programmverzeichnis sind identisch");
        EXPECT_EQ(program_.Read(kConfig), source);
        EXPECT_EQ(program_.Listing(), kConfig);
    }
}

struct FailureCase {
    const char* name;
    Operation operation;  // the operation that fails
    // Which call of the operation fails, counted from 1: kWrite with 2 lets the first write
    // through and fails the second.
    int ordinal;
};

class RewriteFailureTest : public RewriteTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever fails, the earlier target stays byte for byte and no temporary file remains.
TEST_P(RewriteFailureTest, LeavesTheEarlierTargetAsItWas) {
    std::string source;
    // Each line has 38 bytes, which makes 760,000 in all. The file has to be this large for a
    // second write and a fifth read to happen; with a small file those faults would never be
    // reached.
    for (int line = 0; line < 20000; ++line) source += std::string("line=") + kUrl + "\r\n";
    program_.Write(kConfig, source);
    target_.Write(kConfig, "earlier\r\n");
    FaultyFileSystem faulty(*files_);
    faulty.FailAt(GetParam().operation, GetParam().ordinal);
    auto name = RewriteForLocalServer(faulty, Request());
    ASSERT_FALSE(name.ok());
    // The injected fault carries this one code whichever operation it hits, so it must arrive here
    // unchanged from each step.
    EXPECT_EQ(name.error().code, win32_error::kWriteFault);
    EXPECT_EQ(target_.Read(kConfig), "earlier\r\n");
    EXPECT_EQ(target_.Listing(), kConfig);
    EXPECT_EQ(program_.Read(kConfig), source);
    // Files opened before the fault must be closed again on the error path as well.
    EXPECT_EQ(faulty.OpenFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, RewriteFailureTest,
                         ::testing::Values(FailureCase{"FirstWrite", Operation::kWrite, 1},
                                           FailureCase{"SecondWrite", Operation::kWrite, 2},
                                           FailureCase{"ReadHalfWay", Operation::kRead, 5},
                                           FailureCase{"Flush", Operation::kFlush, 1},
                                           FailureCase{"Close", Operation::kClose, 1},
                                           FailureCase{"Move", Operation::kMove, 1},
                                           FailureCase{"Create", Operation::kCreate, 1},
                                           FailureCase{"Open", Operation::kOpen, 1}),
                         testing::CaseName());

// Unlike the injected faults above, these failures come from the real file system. The flags say
// how the folders are prepared, and code is the system error expected for it.
struct SystemFailureCase {
    const char* name;
    bool sourceMissing;
    bool targetFolderMissing;
    bool targetReadOnly;
    std::uint32_t code;
};

class RewriteSystemFailureTest : public RewriteTest,
                                 public ::testing::WithParamInterface<SystemFailureCase> {};

TEST_P(RewriteSystemFailureTest, PassesTheSystemsReasonOn) {
    const SystemFailureCase& scenario = GetParam();
    if (!scenario.sourceMissing) program_.Write(kConfig, std::string("u=") + kUrl + "\r\n");
    RewriteRequest request = Request();
    // This folder is never created, and the rewrite must not create it either: the listing checked
    // at the end has to be empty.
    if (scenario.targetFolderMissing) request.targetFolder = target_.Path() + L"gone\\";
    if (scenario.targetReadOnly) {
        target_.Write(kConfig, "protected\r\n");
        target_.SetReadOnly(kConfig, true);
    }
    auto name = RewriteForLocalServer(*files_, request);
    ASSERT_FALSE(name.ok());
    EXPECT_EQ(name.error().code, scenario.code);
    // The text must be the system's own description of the code, with nothing added.
    EXPECT_EQ(name.error().description, DescribeSystemError(scenario.code));
    if (scenario.targetReadOnly) {
        // Taken off again because Windows refuses to delete a file that is read-only.
        target_.SetReadOnly(kConfig, false);
        EXPECT_EQ(target_.Read(kConfig), "protected\r\n");
    }
    EXPECT_EQ(target_.Listing(), scenario.targetReadOnly ? kConfig : L"");
}

// A missing target folder is expected to give the same code as a missing source file, not the one
// for a missing path.
INSTANTIATE_TEST_SUITE_P(SystemFailures, RewriteSystemFailureTest,
                         ::testing::Values(SystemFailureCase{"SourceMissing", true, false, false,
                                                             win32_error::kFileNotFound},
                                           SystemFailureCase{"TargetFolderMissing", false, true,
                                                             false, win32_error::kFileNotFound},
                                           SystemFailureCase{"TargetReadOnly", false, false, true,
                                                             win32_error::kAccessDenied}),
                         testing::CaseName());

}  // namespace
}  // namespace tarnwick
