/*
 * Checks how the installer's name is taken from a configuration file, once over whole files with
 * ScanInstallerName and once over single lines with InstallerEntryValue. The files in the table
 * are plain ASCII, so each one has to give the same name under both code pages. The single lines
 * carry bytes beyond ASCII, where the code page decides what the value is. A file without an entry
 * and a file whose last entry is empty both give an empty name, not an error.
 */
#include <gtest/gtest.h>

#include "server/installer_entry.h"
#include "support/case_name.h"
#include "support/memory_file.h"

namespace tarnwick {
namespace {

constexpr unsigned kWindows1252 = 1252;

struct EntryCase {
    const char* name;
    std::string file;
    std::wstring installerName;
};

class ScanInstallerNameTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ScanInstallerNameTest, TakesTheLastEntryByTheRule) {
    for (const unsigned codePage : {kWindows1252, kCodePageUtf8}) {
        testing::MemoryInputFile file(GetParam().file);
        auto name = ScanInstallerName(file, codePage);
        ASSERT_TRUE(name.ok());
        EXPECT_EQ(name.value(), GetParam().installerName) << "code page " << codePage;
    }
}

// The name must start the line and is 14 characters long; the one character after it is skipped
// whatever it is, and quotes are dropped from the rest. So "ServerFileName = setup.exe" loses the
// blank and keeps "= setup.exe".
INSTANTIATE_TEST_SUITE_P(
    Entries, ScanInstallerNameTest,
    ::testing::Values(
        EntryCase{"QuotedValue", "[Update]\r\nServerFileName=\"setup.exe\"\r\n", L"setup.exe"},
        EntryCase{"UpperCaseName", "SERVERFILENAME=\"setup.exe\"\r\n", L"setup.exe"},
        EntryCase{"BlanksAroundEquals", "ServerFileName = setup.exe\r\n", L"= setup.exe"},
        EntryCase{"QuotesInsideValueDropped", "ServerFileName=se\"tu\"p \"x\".exe", L"setup x.exe"},
        EntryCase{"LetterAsSeparator", "ServerFileNameX=setup.exe", L"=setup.exe"},
        EntryCase{"BlankBeforeName", " ServerFileName=setup.exe\r\n", L""},
        EntryCase{"FourteenCharacters", "ServerFileName\r\n", L""},
        EntryCase{"FifteenCharacters", "ServerFileName=\r\n", L""},
        EntryCase{"ThirteenCharacters", "ServerFileNam\r\n", L""},
        EntryCase{"LaterEntryWins", "ServerFileName=a.exe\r\nServerFileName=b.exe\r\n", L"b.exe"},
        EntryCase{"LaterEmptyEntryWins", "ServerFileName=a.exe\r\nServerFileName=\r\n", L""},
        EntryCase{"NoEntry", "[Update]\r\nURL=http://example.invalid/\r\n", L""},
        EntryCase{"EmptyFile", "", L""},
        EntryCase{"BlanksKept", "ServerFileName= set up.exe  \r\n", L" set up.exe  "},
        EntryCase{"CrOnlyLines", "x\rServerFileName=c.exe\ry\r", L"c.exe"},
        EntryCase{"LfLinesAreOneLine", "ServerFileName=a.exe\nOther=1\n", L"a.exe\nOther=1\n"},
        EntryCase{"LfLinesNotAtStart", "Other=1\nServerFileName=a.exe\n", L""}),
    testing::CaseName());

TEST(InstallerEntryValueTest, DecodesTheValueInTheFilesCodePage) {
    const auto latin = LayoutOfCodePage(kWindows1252);
    const auto utf8 = LayoutOfCodePage(kCodePageUtf8);
    // Both layouts are dereferenced below, so the test has to stop here if one is missing.
    ASSERT_TRUE(latin && utf8);
    EXPECT_EQ(InstallerEntryValue("ServerFileName=Gr\xFC\xDF.exe", kWindows1252, *latin),
              std::optional<std::wstring>(L"Grüß.exe"));
    // The ü and the ß take two bytes each here, against one each in Windows-1252 above.
    EXPECT_EQ(InstallerEntryValue("ServerFileName=Gr\xC3\xBC\xC3\x9F.exe", kCodePageUtf8, *utf8),
              std::optional<std::wstring>(L"Grüß.exe"));
    // A separator of several bytes is skipped as one character.
    EXPECT_EQ(InstallerEntryValue("ServerFileName\xC3\xBCx.exe", kCodePageUtf8, *utf8),
              std::optional<std::wstring>(L"x.exe"));
}

}  // namespace
}  // namespace tarnwick
