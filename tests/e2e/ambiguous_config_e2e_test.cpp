// A published configuration file that the application's updater may read differently than
// Tarnwick is refused by connect, with its reason and line; its unambiguous twin is accepted.
// And how a program folder's file with lone LFs fares from set-up to connect.
#include "e2e/shares.h"
#include "e2e/tool_scenario.h"
#include "support/replace_all.h"
#include "support/utf16_text.h"

namespace tarnwick::e2e {
namespace {

constexpr wchar_t kAmbiguousAfter[] =
    L". Andere Programme, etwa der Updater der Anwendung, lesen sie anders als Tarnwick. Die "
    L"Einstellungen wurden nicht geändert.";

class ConnectScenario : public ToolScenario {
  protected:
    ToolRun Connect(const std::wstring& folder) {
        return Tool({L"connect", maker_, kApplication, kConfigName, folder});
    }

    // The user's own settings, before anyone connected them: updates from the internet.
    void StartAsNewUser() {
        StoreSetting(L"LocalUpdateURL", L"");
        StoreSetting(L"UpdaterConfigFile", kConfigName);
    }

    static std::string Refusal(const testing::TempFolder& folder, const std::wstring& reason) {
        return Utf8(L"Die Konfigurationsdatei \"" + folder.Path() + kConfigName +
                    L"\" ist nicht eindeutig: " + reason + kAmbiguousAfter) +
               "\r\n";
    }

    static std::string Connected(const testing::TempFolder& folder) {
        return Utf8(L"Die Anwendung bezieht ihre Updates jetzt aus dem Verzeichnis \"" +
                    folder.Path() + L"\".\r\n");
    }
};

struct PublishedFile {
    const char* name;
    std::string file;     // "{F}" stands for the folder
    std::wstring reason;  // why connect refuses it; empty: it is accepted
};

class AmbiguousConfigTest : public ConnectScenario,
                            public ::testing::WithParamInterface<PublishedFile> {};

TEST_P(AmbiguousConfigTest, IsRefusedWithItsReasonAndItsTwinIsAccepted) {
    const auto share = Share(kLanShare);
    ASSERT_TRUE(share) << "scripts/test-shares.sh makes \\\\lanserver\\updates";
    const testing::TempFolder folder(*share);
    Prepare();
    StartAsNewUser();
    folder.Write(kConfigName, testing::ReplaceAll(GetParam().file, "{F}", Utf8(folder.Path())));
    folder.Write(kInstallerName, kInstallerBytes);

    const ToolRun run = Connect(folder.Path());
    if (GetParam().reason.empty()) {
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.output, Connected(folder));
        EXPECT_EQ(Setting(L"LocalUpdateURL"), folder.Path());
        return;
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, Refusal(folder, GetParam().reason));
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), L"");
}

const std::string kLine(1024 * 1024, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, AmbiguousConfigTest,
    ::testing::Values(
        // For Windows' reader of INI files the comment ends at the LF, and an address follows.
        PublishedFile{"LoneLineFeed",
                      ";note\nURL=file://\\\\evil\\x\\\r\nURL=file://{F}\r\n"
                      "ServerFileName=DemoSetup.exe\r\n",
                      L"Zeile 1 enthält ein Zeilenende LF ohne CR"},
        PublishedFile{"CarriageReturnLineFeedTwin",
                      ";note\r\nURL=file://{F}\r\nServerFileName=DemoSetup.exe\r\n", L""},
        // Tarnwick skips the line, other readers read it.
        PublishedFile{"LineOverTheBound",
                      "URL=file://{F}\r\n;" + kLine + "\r\nServerFileName=DemoSetup.exe\r\n",
                      L"Zeile 2 ist länger als 1 MiB"},
        PublishedFile{
            "LineAtTheBound",
            "URL=file://{F}\r\n;" + kLine.substr(1) + "\r\nServerFileName=DemoSetup.exe\r\n", L""},
        // Tarnwick takes the last entry, Windows' reader the first.
        PublishedFile{"TwoInstallerEntries",
                      "ServerFileName=DemoSetup.exe\r\nURL=file://{F}\r\n"
                      "  ServerFileName=Evil.exe\r\n",
                      L"sie enthält mehr als einen Eintrag ServerFileName (Zeilen 1 und 3)"},
        // Windows' reader drops the blanks around "=": "DemoSetup.exe", where Tarnwick reads
        // "= DemoSetup.exe".
        PublishedFile{"BlanksAroundTheEntrysSign",
                      "ServerFileName = DemoSetup.exe\r\nURL=file://{F}\r\n",
                      L"Zeile 1 enthält den Eintrag ServerFileName nicht genau in der Form "
                      L"ServerFileName=<Name> (ohne Leerzeichen um \"=\")"},
        PublishedFile{"OneInstallerEntry",
                      "ServerFileName=DemoSetup.exe\r\nURL=file://{F}\r\n"
                      "; ServerFileName=Evil.exe\r\n",
                      L""},
        // A reader that ends lines at LF alone reads two lines as one, without the comment.
        PublishedFile{"AddressAcrossALoneCarriageReturn",
                      "URL=file://{F}\r\nMirror=http://x/\r;file://\\\\evil\\x\\\r\n"
                      "ServerFileName=DemoSetup.exe\r\n",
                      L"wo ein CR allein keine Zeile beendet, führt die Adresse "
                      L"\"file://\\\\evil\\x\\\" in Zeile 2 in ein anderes Verzeichnis"},
        // Windows' reader reads the UTF-16 text: an address of another server and another
        // installer. Tarnwick reads the lines that the bytes after it spell.
        PublishedFile{
            "Utf16TextBeforeTarnwicksLines",
            testing::Utf16Text("[Update]\rURL=file://\\\\evil\\x\\\rServerFileName=Evil.exe\r") +
                "\r\rServerFileName=DemoSetup.exe\r\nURL=file://{F}",
            L"Zeile 1 enthält ein Nullbyte (wie jeder Unicode-Text in UTF-16, den der "
            L"INI-Leser von Windows Zeichen für Zeichen liest, wo Tarnwick Bytes liest)"},
        PublishedFile{"CommentOnALineOfItsOwn",
                      "URL=file://{F}\r\nMirror=http://x/\r\n;file://\\\\evil\\x\\\r\n"
                      "ServerFileName=DemoSetup.exe\r\n",
                      L""}),
    [](const ::testing::TestParamInfo<PublishedFile>& parameter) {
        return std::string(parameter.param.name);
    });

// Set-up writes every line with CR LF, but a lone LF of the program folder's file stays in its
// line: the published file is then refused, and status does not call it current.
TEST_F(ConnectScenario, AProgramFolderFileWithALoneLineFeedIsPublishedAndThenRefused) {
    const auto share = Share(kLanShare);
    ASSERT_TRUE(share);
    const testing::TempFolder folder(*share);
    Prepare(
        "[Update]\r\n; note\nURL=http://updates.example.invalid/demo/\r\n"
        "ServerFileName=\"DemoSetup.exe\"\r\n");
    const ToolRun published = Setup(folder.Path());
    ASSERT_EQ(published.exitCode, 0) << published.errors;
    EXPECT_EQ(folder.Read(kConfigName), "[Update]\r\n; note\nURL=file://" + Utf8(folder.Path()) +
                                            "\r\nServerFileName=\"DemoSetup.exe\"\r\n");
    const ToolRun status = StatusJson();
    EXPECT_NE(status.output.find("\"configCurrent\":false"), std::string::npos) << status.output;

    StartAsNewUser();
    const ToolRun refused = Connect(folder.Path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors, Refusal(folder, L"Zeile 2 enthält ein Zeilenende LF ohne CR"));
}

// A file whose lines all end in LF alone is one line for Tarnwick: set-up finds no installer
// entry in it and publishes nothing; with CR LF the same file is published and connected to.
TEST_F(ConnectScenario, AProgramFolderFileWithLineFeedLineEndsIsNotPublished) {
    const auto share = Share(kLanShare);
    ASSERT_TRUE(share);
    const testing::TempFolder folder(*share);
    Prepare(
        "[Update]\nURL=http://updates.example.invalid/demo/\n"
        "ServerFileName=\"DemoSetup.exe\"\n");
    const ToolRun refused = Setup(folder.Path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find(Utf8(kNoInstallerReason)), std::string::npos) << refused.errors;
    EXPECT_EQ(folder.Listing(), L"");

    Prepare(kConfigWithEntry);
    ASSERT_EQ(Setup(folder.Path()).exitCode, 0);
    StartAsNewUser();
    const ToolRun connected = Connect(folder.Path());
    EXPECT_EQ(connected.exitCode, 0) << connected.errors;
    EXPECT_EQ(connected.output, Connected(folder));
}

}  // namespace
}  // namespace tarnwick::e2e
