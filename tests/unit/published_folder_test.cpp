/*
 * Checks, on temporary folders, how a published configuration file is read back, when it counts as
 * current, and whether two files hold the same bytes. The fixture writes the source configuration
 * into the program folder; a test then fills the share's folder, either through Publish, which
 * runs the rewrite, or by writing the bytes itself. ReadPublishedConfig judges the published file
 * on its own, while IsCurrent compares it with the program folder's file. The paths of both
 * folders end in a backslash, so file names are appended directly.
 */
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "server/config_rewrite.h"
#include "server/published_folder.h"
#include "support/case_name.h"
#include "support/replace_all.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::CaseName;
using testing::ReplaceAll;
using testing::TempFolder;

constexpr unsigned kWindows1252 = 1252;
const std::wstring kConfig = L"update.ini";
const std::wstring kUrl = L"http://upd.example.invalid/app/";
// The base address stands here three times, once in front of update.xml and twice on the Mirror
// line, so a rewrite must replace more than one address in a line.
constexpr char kSource[] =
    "[Update]\r\nURL=http://upd.example.invalid/app/update.xml\r\n"
    "Mirror=http://upd.example.invalid/app/ http://upd.example.invalid/app/\r\n"
    "ServerFileName=DemoSetup.exe\r\n";

class PublishedFolderTest : public ::testing::Test {
  protected:
    PublishedFolderTest() : files_(CreateSystemFileSystem()) { program_.Write(kConfig, kSource); }

    // Publishes the program folder's configuration file as set-up does.
    void Publish(const std::wstring& folder, const std::wstring& url = kUrl) {
        auto name = RewriteForLocalServer(
            *files_, RewriteRequest{program_.Path(), folder, kConfig, url, kWindows1252});
        ASSERT_TRUE(name.ok()) << ::testing::PrintToString(name.error().description);
    }

    Result<bool> IsCurrent() {
        return IsCurrentRewrite(*files_, program_.Path() + kConfig, share_.Path() + kConfig,
                                share_.Path(), kWindows1252);
    }

    TempFolder program_;
    TempFolder share_;
    std::unique_ptr<FileSystem> files_;
};

TEST_F(PublishedFolderTest, AConfigurationSetUpForTheFolderLeadsIntoIt) {
    Publish(share_.Path());
    auto config = ReadPublishedConfig(*files_, share_.Path(), kConfig, kWindows1252);
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config.value().addressesOfFolder, 3u);
    EXPECT_EQ(config.value().folderAsWritten, share_.Path());
    EXPECT_EQ(config.value().otherAddress, L"");
    EXPECT_EQ(config.value().installerName, L"DemoSetup.exe");
}

TEST_F(PublishedFolderTest, TheFolderComparesAsWindowsComparesNamesAndKeepsTheFilesSpelling) {
    std::wstring shouted = share_.Path();
    // The path now differs from share_.Path() in case only. Its address must still count as the
    // folder's, and folderAsWritten must return these capitals, not the path passed in.
    for (wchar_t& character : shouted) character = static_cast<wchar_t>(towupper(character));
    share_.Write(kConfig, "URL=file://" + EncodeText(kWindows1252, shouted).value() + "u.xml\r\n");
    auto config = ReadPublishedConfig(*files_, share_.Path(), kConfig, kWindows1252);
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config.value().addressesOfFolder, 1u);
    EXPECT_EQ(config.value().folderAsWritten, shouted);
}

struct AddressCase {
    const char* name;
    std::string line;
    std::wstring otherAddress;
};

class PublishedAddressTest : public PublishedFolderTest,
                             public ::testing::WithParamInterface<AddressCase> {};

// "{P}" stands for the parent of the share's folder.
TEST_P(PublishedAddressTest, NamesTheFirstAddressOutsideTheFolder) {
    std::wstring parent = share_.Path();
    parent.erase(parent.find_last_of(L'\\', parent.size() - 2) + 1);
    share_.Write(
        kConfig,
        ReplaceAll(GetParam().line, "{P}", EncodeText(kWindows1252, parent).value()) + "\r\n");
    auto config = ReadPublishedConfig(*files_, share_.Path(), kConfig, kWindows1252);
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config.value().addressesOfFolder, 0u);
    EXPECT_EQ(config.value().otherAddress, ReplaceAll(GetParam().otherAddress, L"{P}", parent));
}

// The closing quote in AParentOfTheFolder and the < in InMarkup end the address, so neither they
// nor the text behind them may appear in the result.
INSTANTIATE_TEST_SUITE_P(
    Lines, PublishedAddressTest,
    ::testing::Values(
        AddressCase{"NeverSetUp", "URL=http://upd.example.invalid/app/", L""},
        AddressCase{"OtherServer", "URL=file://\\\\oldserver\\updates\\App\\update.xml",
                    L"file://\\\\oldserver\\updates\\App\\update.xml"},
        AddressCase{"AParentOfTheFolder", "URL=\"file://{P}\" x", L"file://{P}"},
        AddressCase{"InMarkup", "<url>file://D:\\Updates\\</url>", L"file://D:\\Updates\\"}),
    CaseName());

TEST_F(PublishedFolderTest, AFreshSetUpIsCurrent) {
    Publish(share_.Path());
    auto current = IsCurrent();
    ASSERT_TRUE(current.ok());
    EXPECT_TRUE(current.value());
}

TEST_F(PublishedFolderTest, AFileInWhichNothingWasReplacedIsNeverCurrent) {
    // There is no address to replace, yet the rewrite succeeds and both files exist, so IsCurrent
    // has to answer false rather than fail.
    program_.Write(kConfig, "[Update]\nServerFileName=DemoSetup.exe");
    Publish(share_.Path());
    auto current = IsCurrent();
    ASSERT_TRUE(current.ok());
    EXPECT_FALSE(current.value());
}

struct StaleCase {
    const char* name;
    std::string published;  // "{F}" stands for the share's folder
};

class StaleConfigTest : public PublishedFolderTest,
                        public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleConfigTest, IsNotCurrent) {
    const std::string folder = EncodeText(kWindows1252, share_.Path()).value();
    // Written directly instead of through Publish, so that a case can differ from a correct
    // rewrite of kSource in a single respect.
    share_.Write(kConfig, ReplaceAll(GetParam().published, "{F}", folder));
    auto current = IsCurrent();
    ASSERT_TRUE(current.ok());
    EXPECT_FALSE(current.value());
}

INSTANTIATE_TEST_SUITE_P(
    Files, StaleConfigTest,
    ::testing::Values(
        StaleCase{"AnOlderBuild",
                  "[Update]\r\nURL=file://{F}update.xml\r\n"
                  "Mirror=file://{F} file://{F}\r\nServerFileName=DemoSetup-1.0.exe\r\n"},
        StaleCase{"OneUrlLeftAsItWas",
                  "[Update]\r\nURL=file://{F}update.xml\r\n"
                  "Mirror=file://{F} http://upd.example.invalid/app/\r\n"
                  "ServerFileName=DemoSetup.exe\r\n"},
        StaleCase{"ForAnotherFolder",
                  "[Update]\r\nURL=file://D:\\Other\\update.xml\r\n"
                  "Mirror=file://D:\\Other\\ file://D:\\Other\\\r\n"
                  "ServerFileName=DemoSetup.exe\r\n"},
        StaleCase{"TheSourceUnchanged", kSource},
        StaleCase{"ALineMissing",
                  "[Update]\r\nURL=file://{F}update.xml\r\nServerFileName=DemoSetup.exe\r\n"},
        StaleCase{"ALineMore",
                  "[Update]\r\nURL=file://{F}update.xml\r\n"
                  "Mirror=file://{F} file://{F}\r\nServerFileName=DemoSetup.exe\r\n\r\n"},
        StaleCase{"WithoutTheLastLineEnd",
                  "[Update]\r\nURL=file://{F}update.xml\r\n"
                  "Mirror=file://{F} file://{F}\r\nServerFileName=DemoSetup.exe"},
        StaleCase{"Empty", ""}),
    CaseName());

// The constructor wrote only the program folder's file. A published file that is missing must be
// told apart from a stale one, which gives a value of false.
TEST_F(PublishedFolderTest, AMissingFileIsAnError) {
    EXPECT_FALSE(IsCurrent().ok());
    EXPECT_FALSE(ReadPublishedConfig(*files_, share_.Path(), kConfig, kWindows1252).ok());
}

TEST_F(PublishedFolderTest, ContentComparesEveryByte) {
    // The length is 3,145,745 bytes. b.exe has the same length and differs in its last byte only;
    // c.exe is a prefix of 2 MiB, so just its length gives it away. Comparing only sizes, or only
    // the bytes both files have, would get one of them wrong.
    std::string big(3 * 1024 * 1024 + 17, 'x');
    program_.Write(L"a.exe", big);
    share_.Write(L"a.exe", big);
    big[big.size() - 1] = 'y';
    share_.Write(L"b.exe", big);
    share_.Write(L"c.exe", big.substr(0, 2 * 1024 * 1024));
    struct {
        const wchar_t* name;
        bool same;
    } cases[] = {{L"a.exe", true}, {L"b.exe", false}, {L"c.exe", false}};
    for (const auto& check : cases) {
        auto same =
            HaveSameContent(*files_, program_.Path() + L"a.exe", share_.Path() + check.name);
        ASSERT_TRUE(same.ok());
        EXPECT_EQ(same.value(), check.same) << ::testing::PrintToString(check.name);
    }
    EXPECT_FALSE(HaveSameContent(*files_, program_.Path() + L"a.exe", share_.Path() + L"d").ok());
}

}  // namespace
}  // namespace tarnwick
