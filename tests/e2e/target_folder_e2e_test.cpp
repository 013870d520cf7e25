// The target folder gets the two files whole or nothing at all, whatever the configuration
// file names, whatever stands in the folder and however the folder is typed: through both
// front ends.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/win/control_ids.h"
#include "e2e/tool_scenario.h"
#include "platform/error.h"
#include "support/replace_all.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

constexpr wchar_t kStageConfig[] = L" (Kopieren der Konfigurationsdatei).";
constexpr wchar_t kStageInstaller[] = L" (Kopieren der Update-Datei).";
constexpr wchar_t kExtractBefore[] = L"Fehler beim Extrahieren der Installationsdatei (";
constexpr wchar_t kSetupSucceeded[] = L"Der (lokale) Update-Server wurde erfolgreich festgelegt!";

std::string ConfigNaming(const std::string& installer) {
    return "[Update]\r\nURL=http://updates.example.invalid/demo/\r\nServerFileName=\"" + installer +
           "\"\r\n";
}

// A path as typed with "/" for "\\".
std::wstring WithSlashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

std::string Rewritten(const std::string& config, const std::wstring& folder) {
    return testing::ReplaceAll(config, "http://updates.example.invalid/demo/",
                               "file://" + Utf8(folder));
}

class TargetFolderTest : public ToolScenario {
  protected:
    // The program folder as prepared: nothing was written into it.
    void ExpectProgramFolderUnchanged(const std::string& config, const std::string& context) {
        EXPECT_EQ(program_.Listing(), L"DemoSetup.exe DemoUpdate.ini Tarnwick.exe TarnwickCmd.exe")
            << context;
        EXPECT_EQ(program_.Read(kConfigName), config) << context;
        EXPECT_EQ(program_.Read(kInstallerName), kInstallerBytes) << context;
    }

    // The window started in `currentFolder`, as a shortcut or Explorer may start it.
    std::unique_ptr<TarnwickProcess> StartWindowIn(const std::wstring& currentFolder,
                                                   const std::string& config) {
        wchar_t before[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, before);
        SetCurrentDirectoryW(currentFolder.c_str());
        auto process = StartWindow(config);
        SetCurrentDirectoryW(before);
        return process;
    }

    // Types `folder`, waits until a tick probed it and clicks `button`.
    static MessageBoxContent TypeAndClick(TarnwickProcess& process, const std::wstring& folder,
                                          int button) {
        process.Type(kTxtUpdateFolder, folder);
        EXPECT_TRUE(process.WaitForEnabled(button, true)) << "the probe never passed";
        process.Click(button);
        return process.ExpectMessageBox();
    }
};

// Entries with folder parts, drives, streams, devices, a NUL, or the configuration file
// itself: refused before anything is written, by TarnwickCmd and the window alike.
TEST_F(TargetFolderTest, HostileInstallerEntriesAreRefusedBeforeAnythingIsWritten) {
    const std::filesystem::path outside = target_.Native().parent_path().parent_path() / "evil.exe";
    const struct {
        std::string entry;
        std::wstring shown;
    } entries[] = {
        {"..\\..\\evil.exe", L"..\\..\\evil.exe"},
        {"..\\DemoSetup.exe", L"..\\DemoSetup.exe"},
        {"C:\\evil.exe", L"C:\\evil.exe"},
        {"DemoSetup.exe:hidden", L"DemoSetup.exe:hidden"},
        {"CON", L"CON"},
        {"nul.exe", L"nul.exe"},
        {std::string("Demo\0Setup.exe", 14), L"Demo\uFFFDSetup.exe"},
        {"DemoUpdate.ini", L"DemoUpdate.ini"},
        {"demoupdate.INI.", L"demoupdate.INI."},
    };
    Install(L"1");
    program_.Write(kInstallerName, kInstallerBytes);
    for (const auto& hostile : entries) {
        const std::string context = Utf8(hostile.shown);
        const std::string config = ConfigNaming(hostile.entry);
        program_.Write(kConfigName, config);
        const std::wstring reason =
            L"Die Konfigurationsdatei nennt keine gültige Installationsdatei (\"" + hostile.shown +
            L"\")";
        const ToolRun setup = Setup(target_.Path());
        EXPECT_EQ(setup.exitCode, 1) << context;
        EXPECT_EQ(setup.output, "") << context;
        EXPECT_EQ(setup.errors, Utf8(reason + kStageConfig + L"\r\n")) << context;
        const ToolRun extract = Extract(target_.Path());
        EXPECT_EQ(extract.exitCode, 1) << context;
        EXPECT_EQ(extract.errors, Utf8(kExtractBefore + reason + L").\r\n")) << context;
        EXPECT_EQ(target_.Listing(), L"") << context;
        EXPECT_FALSE(std::filesystem::exists(outside)) << context;
        ExpectProgramFolderUnchanged(config, context);
        EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt) << context;
    }

    // The window shows the same refusal and stays open.
    const std::string config = ConfigNaming("..\\..\\evil.exe");
    auto process = StartWindow(config);
    MessageBoxContent box = TypeAndClick(*process, TypedTarget(), kCmdSetup);
    EXPECT_EQ(box.text,
              L"Die Konfigurationsdatei nennt keine gültige Installationsdatei "
              L"(\"..\\..\\evil.exe\")" +
                  std::wstring(kStageConfig));
    EXPECT_EQ(box.icon, BoxIcon::kExclamation);
    EXPECT_FALSE(process->HasEnded());
    // Closed first: the window's probe may be between creating and removing its file.
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target_.Listing(), L"");
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(TargetFolderTest, AConfigurationFileNameWithFolderPartsIsRefused) {
    Prepare();
    for (const std::wstring name : {L"..\\DemoUpdate.ini", L"sub\\DemoUpdate.ini", L"NUL"}) {
        const std::string context = Utf8(name);
        const ToolRun run =
            Tool({L"setup", maker_, kApplication, kDefaultUrl, name, target_.Path()});
        EXPECT_EQ(run.exitCode, 1) << context;
        EXPECT_EQ(run.errors, Utf8(L"Der Name der Konfigurationsdatei ist kein gültiger Dateiname "
                                   L"(\"" +
                                   name + L"\")" + kStageConfig + L"\r\n"))
            << context;
        EXPECT_EQ(target_.Listing(), L"") << context;
    }
    ExpectProgramFolderUnchanged(kConfigWithEntry, "after all");
}

// A file without an installer entry is not published: the reason says what is wrong, and
// nothing reaches the folder.
TEST_F(TargetFolderTest, AFileWithoutInstallerEntrySaysSo) {
    for (const std::string& config :
         {std::string(), std::string("[Update]\nServerFileName=\"DemoSetup.exe\"\n"),
          std::string("\xFF\xFE[\0U\0p\0d\0]\0\r\0\n\0", 18)}) {
        Prepare(config);
        const ToolRun run = Setup(target_.Path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors, Utf8(std::wstring(kNoInstallerReason) + kStageInstaller + L"\r\n"));
        EXPECT_EQ(target_.Listing(), L"");
        EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
    }
}

// A folder where a file would go is refused with a clear reason and left as it was, contents
// and all; so is an installer in the program folder that is a folder.
TEST_F(TargetFolderTest, AFolderInPlaceOfAFileIsLeftAsItWas) {
    const struct {
        const char* name;
        bool inProgramFolder;
        std::wstring folderName;
        std::wstring reason;
        bool configWritten;
    } cases[] = {
        {"installer name in the target", false, kInstallerName,
         L"\"DemoSetup.exe\" im Zielverzeichnis ist keine gewöhnliche Datei, sondern "
         L"ein Verzeichnis, ein Gerät oder eine Pipe",
         false},
        {"configuration file name in the target", false, kConfigName,
         L"\"DemoUpdate.ini\" im Zielverzeichnis ist keine gewöhnliche Datei, sondern "
         L"ein Verzeichnis, ein Gerät oder eine Pipe",
         false},
        {"installer in the program folder", true, kInstallerName,
         L"\"DemoSetup.exe\" im Programmverzeichnis ist keine gewöhnliche Datei, sondern "
         L"ein Verzeichnis, ein Gerät oder eine Pipe",
         false},
    };
    for (const auto& scenario : cases) {
        Install(L"1");
        program_.Write(kConfigName, kConfigWithEntry);
        if (!scenario.inProgramFolder) program_.Write(kInstallerName, kInstallerBytes);
        const testing::TempFolder& holder = scenario.inProgramFolder ? program_ : target_;
        holder.MakeSubfolder(scenario.folderName);
        holder.Write(scenario.folderName + L"\\inside.txt", "kept");

        const ToolRun setup = Setup(target_.Path());
        EXPECT_EQ(setup.exitCode, 1) << scenario.name;
        EXPECT_EQ(setup.errors, Utf8(scenario.reason + kStageConfig + L"\r\n")) << scenario.name;
        EXPECT_TRUE(std::filesystem::is_directory(holder.Native(scenario.folderName)))
            << scenario.name;
        EXPECT_EQ(holder.Read(scenario.folderName + L"\\inside.txt"), "kept") << scenario.name;
        EXPECT_EQ(target_.Listing(), scenario.inProgramFolder ? L"" : scenario.folderName)
            << scenario.name << ": nothing moved aside, nothing written";
        EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt) << scenario.name;
        std::filesystem::remove_all(holder.Native(scenario.folderName));
        std::filesystem::remove(program_.Native(kInstallerName));
    }
}

// TarnwickCmd takes a relative folder from its current folder, as command-line programs do,
// and stores and writes the full path; quotes, blanks and "/" are as a person means them.
TEST_F(TargetFolderTest, TheCommandLineResolvesAndCleansTheFolder) {
    Prepare();
    target_.MakeSubfolder(L"out");
    const std::wstring full = target_.Path() + L"out\\";
    const std::wstring forward = WithSlashes(full);
    for (const std::wstring& typed :
         {std::wstring(L"out"), std::wstring(L".\\out\\\\"), std::wstring(L"\"out\""),
          L"  " + forward + L"\t", L"\"" + full + L"\"", full + L"\\\\"}) {
        const std::string context = Utf8(typed);
        const ToolRun run = Tool(SetupArguments(typed), target_.Path());
        EXPECT_EQ(run.exitCode, 0) << context << ": " << run.errors;
        EXPECT_EQ(Setting(L"LocalUpdateURL"), full) << context;
        std::ifstream written(target_.Native(L"out") / "DemoUpdate.ini", std::ios::binary);
        const std::string config((std::istreambuf_iterator<char>(written)),
                                 std::istreambuf_iterator<char>());
        EXPECT_EQ(config, Rewritten(kConfigWithEntry, full)) << context;
    }
}

// The window's current folder is none that the user chose: a folder that is not a full path
// never enables set-up or extract, and the field keeps what was typed. A path as Explorer
// copies it, in quotes, or with blanks and "/" works.
TEST_F(TargetFolderTest, TheWindowRefusesARelativeFolderAndTakesACopiedPath) {
    target_.MakeSubfolder(L"out");
    auto process = StartWindowIn(target_.Path(), kConfigWithEntry);
    const std::wstring rooted = target_.Path().substr(2);  // "\users\…", without its drive
    for (const std::wstring& typed :
         {std::wstring(L"out"), std::wstring(L"."), std::wstring(L".."), rooted}) {
        process->Type(kTxtUpdateFolder, typed);
        Sleep(1500);  // three ticks of the probe
        EXPECT_TRUE(process->WaitForSetUpAndExtract(false, false)) << Utf8(typed);
        EXPECT_EQ(process->Text(kTxtUpdateFolder), typed);
        EXPECT_FALSE(process->HasEnded());
    }
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);

    const std::wstring copied = L" \"" + WithSlashes(TypedTarget()) + L"\"\t";
    const MessageBoxContent box = TypeAndClick(*process, copied, kCmdSetup);
    EXPECT_EQ(box.text, kSetupSucceeded);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini out");
    EXPECT_TRUE(std::filesystem::is_empty(target_.Native(L"out"))) << "nothing written there";
    EXPECT_EQ(Setting(L"LocalUpdateURL"), target_.Path());
    EXPECT_EQ(target_.Read(kConfigName), Rewritten(kConfigWithEntry, target_.Path()));
}

// The probe's own reason, not a guess, for a folder that is a file.
TEST_F(TargetFolderTest, AFolderThatFailsTheProbeIsRefusedWithTheSystemsReason) {
    Prepare();
    target_.Write(L"file.txt", "a file");
    const std::wstring folder = target_.Path() + L"file.txt\\";
    const HANDLE probe = CreateFileW((folder + L"Dummy.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, 0, nullptr);
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE);
    const std::wstring reason = DescribeSystemError(GetLastError());
    const ToolRun run = Setup(folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, Utf8(L"Im Verzeichnis \"" + folder +
                               L"\" können keine Dateien angelegt werden: " + reason + L".\r\n"));
    EXPECT_EQ(target_.Listing(), L"file.txt");
}

// A setting that holds a lone UTF-16 surrogate still gives a whole report, with U+FFFD.
TEST_F(TargetFolderTest, StatusWritesWhatCannotBeEncodedAsAReplacementCharacter) {
    Install(L"1");
    StoreSetting(L"LocalUpdateURL", std::wstring(L"\\\\srv\\") + wchar_t(0xD800) + L"x\\");
    const ToolRun text = StatusText();
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.output.find("LocalUpdateURL:         \\\\srv\\\xEF\xBF\xBDx\\\r\n"),
              std::string::npos)
        << text.output;
    const ToolRun json = StatusJson();
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_NE(json.output.find("\"localUpdateURL\":\"\\\\\\\\srv\\\\\xEF\xBF\xBDx\\\\\""),
              std::string::npos)
        << json.output;
}

}  // namespace
}  // namespace tarnwick::e2e
