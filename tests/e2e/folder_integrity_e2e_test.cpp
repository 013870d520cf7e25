// The folder as both front ends take it and as connect judges it: a folder of blanks is no
// folder, a folder is stored and written as Windows names it, a failed set-up keeps the
// earlier pair, and connect resolves every address before it compares it.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/win/control_ids.h"
#include "e2e/shares.h"
#include "e2e/tool_scenario.h"
#include "platform/error.h"
#include "platform/unique_handle_win.h"
#include "support/replace_all.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;
using testing::ReplaceAll;

constexpr wchar_t kStageInstaller[] = L" (Kopieren der Update-Datei).\r\n";
constexpr wchar_t kFolderMissing[] = L"Das Verzeichnis fehlt: <Verzeichnis> ist leer.\r\n\r\n";

std::string Rewritten(const std::string& config, const std::wstring& folder) {
    return ReplaceAll(config, "http://updates.example.invalid/demo/", "file://" + Utf8(folder));
}

class FolderIntegrityTest : public ToolScenario {
  protected:
    ToolRun Connect(const std::wstring& folder) {
        return Tool({L"connect", maker_, kApplication, kConfigName, folder});
    }

    // Types `typed` and lets the probe tick over it a few times.
    static void TypeAndLetTick(TarnwickProcess& process, const std::wstring& typed) {
        process.Type(kTxtUpdateFolder, typed);
        Sleep(1500);
    }
};

// Blanks, a tab or quotes alone: TarnwickCmd refuses the call as wrong usage, names the
// missing folder, and writes nothing anywhere (the root of the current drive included).
TEST_F(FolderIntegrityTest, ABlankFolderIsWrongUsage) {
    Prepare();
    const std::string usage = Tool({L"/?"}).output;
    const std::filesystem::path root = target_.Native().root_path();
    for (const std::wstring& folder :
         {std::wstring(L" "), std::wstring(L"\t"), std::wstring(L"   "), std::wstring(L"\"\""),
          std::wstring(L" \" \" ")}) {
        for (const std::vector<std::wstring>& call :
             {SetupArguments(folder),
              std::vector<std::wstring>{L"extract", maker_, kApplication, kConfigName, folder},
              std::vector<std::wstring>{L"connect", maker_, kApplication, kConfigName, folder}}) {
            const std::string context = Utf8(call[0] + L" [" + folder + L"]");
            const ToolRun run = Tool(call, target_.Path());
            EXPECT_EQ(run.exitCode, 2) << context;
            EXPECT_EQ(run.output, "") << context;
            EXPECT_EQ(run.errors, Utf8(kFolderMissing) + usage) << context;
            EXPECT_EQ(target_.Listing(), L"") << context;
            EXPECT_FALSE(std::filesystem::exists(root / kConfigName)) << context;
            EXPECT_FALSE(std::filesystem::exists(root / kInstallerName)) << context;
            EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt) << context;
        }
    }
    EXPECT_EQ(program_.Read(kConfigName), kConfigWithEntry);
}

// The same field in the window never enables the writing buttons.
TEST_F(FolderIntegrityTest, ABlankFieldNeverEnablesTheWritingButtons) {
    auto process = StartWindow();
    for (const std::wstring& typed :
         {std::wstring(L" "), std::wstring(L"\t"), std::wstring(L"\"\""), std::wstring(L" \" ")}) {
        TypeAndLetTick(*process, typed);
        EXPECT_TRUE(process->WaitForSetUpAndExtract(false, false)) << Utf8(typed);
    }
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
}

// A folder typed with trailing dots or blanks of its parts, or behind "\\?\", is stored and
// written as Windows names it, where the files land; by TarnwickCmd and the window alike.
TEST_F(FolderIntegrityTest, TheFolderIsStoredAndWrittenAsWindowsNamesIt) {
    Prepare();
    target_.MakeSubfolder(L"out");
    const std::wstring named = target_.Path() + L"out\\";
    const std::wstring spellings[] = {
        target_.Path() + L"out.",       target_.Path() + L"out. . ",
        target_.Path() + L"out\\.",     L"\\\\?\\" + target_.Path() + L"out",
        target_.Path() + L"x\\..\\out",
    };
    for (const std::wstring& typed : spellings) {
        const std::string context = Utf8(typed);
        const ToolRun run = Setup(typed);
        EXPECT_EQ(run.exitCode, 0) << context << ": " << run.errors;
        EXPECT_EQ(Setting(L"LocalUpdateURL"), named) << context;
        EXPECT_EQ(target_.Read(L"out\\DemoUpdate.ini"), Rewritten(kConfigWithEntry, named))
            << context;
        EXPECT_EQ(target_.Listing(), L"out") << context;
        std::filesystem::remove(target_.Native(L"out") / "DemoUpdate.ini");
        std::filesystem::remove(target_.Native(L"out") / "DemoSetup.exe");
    }
    for (const std::wstring& typed : {spellings[0], spellings[3]}) {
        RemoveRegistryKeys();
        auto process = StartWindow();
        process->Type(kTxtUpdateFolder, typed);
        ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true)) << Utf8(typed);
        process->Click(kCmdSetup);
        EXPECT_EQ(process->ExpectMessageBox().text,
                  L"Der (lokale) Update-Server wurde erfolgreich festgelegt!");
        EXPECT_EQ(process->WaitForExit(), 0);
        EXPECT_EQ(Setting(L"LocalUpdateURL"), named) << Utf8(typed);
        EXPECT_EQ(target_.Read(L"out\\DemoUpdate.ini"), Rewritten(kConfigWithEntry, named));
    }
}

// "\\?\UNC\server\share\x" is "\\server\share\x\" to the workstations that read the address.
TEST_F(FolderIntegrityTest, ALongUncPathIsStoredAsAServerPath) {
    const auto share = Share(kLanShare);
    ASSERT_TRUE(share) << "scripts/test-shares.sh makes \\\\lanserver\\updates";
    const testing::TempFolder folder(*share);
    Prepare();
    const std::wstring name = folder.Path().substr(std::wstring(kLanShare).size() + 1);
    const ToolRun run = Setup(L"\\\\?\\UNC\\lanserver\\updates\\" + name);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Setting(L"LocalUpdateURL"), folder.Path());
    EXPECT_EQ(folder.Read(kConfigName), Rewritten(kConfigWithEntry, folder.Path()));
}

struct FailedSetUp {
    const char* name;
    const char* config;  // in the program folder
    bool installerThere;
    std::wstring errors;  // "{P}" stands for the program folder
};

class EarlierPairTest : public FolderIntegrityTest,
                        public ::testing::WithParamInterface<FailedSetUp> {};

// A set-up that fails before both files are complete leaves the earlier pair byte for byte.
TEST_P(EarlierPairTest, StaysWhenTheSetUpFails) {
    Prepare(GetParam().config, GetParam().installerThere);
    target_.Write(kConfigName, "earlier config");
    target_.Write(kInstallerName, "earlier installer");
    StoreSetting(L"LocalUpdateURL", L"\\\\earlier\\");
    const ToolRun run = Setup(target_.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, Utf8(ReplaceAll(GetParam().errors, L"{P}", program_.Path())));
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(target_.Read(kConfigName), "earlier config");
    EXPECT_EQ(target_.Read(kInstallerName), "earlier installer");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), L"\\\\earlier\\");

    auto process = StartWindow(GetParam().config);
    if (!GetParam().installerThere) std::filesystem::remove(program_.Native(kInstallerName));
    process->Type(kTxtUpdateFolder, target_.Path());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdSetup);
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(Utf8(box.text + L"\r\n"),
              Utf8(ReplaceAll(GetParam().errors, L"{P}", program_.Path())));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(target_.Read(kConfigName), "earlier config");
    EXPECT_EQ(target_.Read(kInstallerName), "earlier installer");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, EarlierPairTest,
    ::testing::Values(FailedSetUp{"NoInstallerEntry", kConfigWithoutEntry, true,
                                  kNoInstallerReason + std::wstring(kStageInstaller)},
                      FailedSetUp{"InstallerMissing", kConfigWithEntry, false,
                                  DescribeSystemError(ERROR_FILE_NOT_FOUND) +
                                      L": \"{P}DemoSetup.exe\"" + kStageInstaller}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

// A new installer that does not fit on the share: exit 1 with the system's reason, and the
// earlier pair stays as it was, byte for byte.
TEST_F(FolderIntegrityTest, AnInstallerThatDoesNotFitKeepsTheEarlierPair) {
    const auto share = Share(kSmallShare);
    if (!share) GTEST_SKIP() << kNoSmallShare;
    const testing::TempFolder folder(*share);
    Prepare(ReplaceAll(kConfigWithEntry, "DemoSetup.exe", "setup2.exe"), false);
    program_.Write(L"setup2.exe", std::string(400 * 1024, 'N'));
    const std::string earlierConfig = Rewritten(kConfigWithEntry, folder.Path());
    const std::string earlierInstaller(16 * 1024, 'E');
    folder.Write(kConfigName, earlierConfig);
    folder.Write(kInstallerName, earlierInstaller);
    StoreSetting(L"LocalUpdateURL", folder.Path());

    const ToolRun run = Setup(folder.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, Utf8(DescribeSystemError(ERROR_DISK_FULL) + kStageInstaller));
    EXPECT_EQ(folder.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(folder.Read(kConfigName), earlierConfig);
    EXPECT_EQ(folder.Read(kInstallerName), earlierInstaller);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), folder.Path());
    const ToolRun connect = Connect(folder.Path());
    EXPECT_EQ(connect.exitCode, 0) << "the earlier pair still serves: " << connect.errors;
}

struct Address {
    const char* name;
    // The published file's address line; "{F}" stands for the folder, "{N}" for it without
    // its final "\", "{U}" for it without its leading "\\", "{O}" for the other folder.
    std::wstring line;
    std::wstring errors;  // "" when connect accepts; "{C}" stands for the file's path
    std::wstring stored;  // LocalUpdateURL afterwards when accepted
};

constexpr wchar_t kElsewhereBefore[] =
    L"Die Konfigurationsdatei \"{C}\" wurde für ein anderes "
    L"Verzeichnis eingerichtet (\"";
constexpr wchar_t kElsewhereAfter[] =
    L"\"). Bitte geben Sie das Verzeichnis so an, wie es dort steht, oder veröffentlichen Sie es "
    L"erneut mit setup.\r\n";
constexpr wchar_t kNeverSetUp[] =
    L"Die Konfigurationsdatei \"{C}\" wurde nicht für einen lokalen Update-Server eingerichtet "
    L"(sie enthält keine Adresse \"file://\"). Bitte veröffentlichen Sie das Verzeichnis zuerst "
    L"mit setup.\r\n";

std::wstring Elsewhere(const std::wstring& address) {
    return kElsewhereBefore + address + kElsewhereAfter;
}

class ConnectAddressTest : public FolderIntegrityTest,
                           public ::testing::WithParamInterface<Address> {};

// connect judges each "file://" address by the path Windows resolves it to, in a folder with
// a blank in its name on a server.
TEST_P(ConnectAddressTest, AcceptsOnlyAddressesThatLeadIntoTheFolder) {
    const auto share = Share(kLanShare);
    ASSERT_TRUE(share) << "scripts/test-shares.sh makes \\\\lanserver\\updates";
    const testing::TempFolder parent(*share);
    parent.MakeSubfolder(L"Software Updates");
    parent.MakeSubfolder(L"Other");
    const std::wstring folder = parent.Path() + L"Software Updates\\";
    const std::wstring other = parent.Path() + L"Other\\";
    auto expand = [&](const std::wstring& text) {
        std::wstring expanded = ReplaceAll(text, L"{F}", folder);
        expanded = ReplaceAll(expanded, L"{N}", folder.substr(0, folder.size() - 1));
        expanded = ReplaceAll(expanded, L"{U}", folder.substr(2));
        expanded = ReplaceAll(expanded, L"{O}", other);
        return ReplaceAll(expanded, L"{C}", folder + kConfigName);
    };
    Install(L"1");
    const std::string file =
        "[Update]\r\n" + Utf8(expand(GetParam().line)) + "\r\nServerFileName=DemoSetup.exe\r\n";
    std::ofstream(parent.Native(L"Software Updates") / "DemoUpdate.ini", std::ios::binary) << file;
    std::ofstream(parent.Native(L"Software Updates") / "DemoSetup.exe", std::ios::binary)
        << kInstallerBytes;
    StoreSetting(L"LocalUpdateURL", L"");

    const ToolRun run = Connect(folder);
    const std::wstring errors = expand(GetParam().errors);
    EXPECT_EQ(run.exitCode, errors.empty() ? 0 : 1) << run.errors;
    EXPECT_EQ(run.errors, Utf8(errors));
    EXPECT_EQ(Setting(L"LocalUpdateURL"), errors.empty() ? expand(GetParam().stored) : L"");
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ConnectAddressTest,
    ::testing::Values(
        Address{"AsSetUpWritesIt", L"URL=file://{F}", L"", L"{F}"},
        Address{"SchemeInCapitalsAndAFile", L"URL=FILE://{F}update.xml", L"", L"{F}"},
        Address{"LongUncPrefix", L"URL=file://\\\\?\\UNC\\{U}", L"", L"{F}"},
        Address{"OtherSchemesAreNotJudged",
                L"URL=file://{F}\r\nHome=http://www.example.invalid/ \\\\otherserver\\x\\", L"",
                L"{F}"},
        Address{"ACommentNamingElsewhere", L"URL=file://{F}\r\n; file://{O}", L"", L"{F}"},
        Address{"UpAndOut", L"URL=file://{F}..\\Other\\", Elsewhere(L"file://{F}..\\Other\\"), L""},
        Address{"DoubledSeparatorUp", L"URL=file://{F}\\..\\Other\\",
                Elsewhere(L"file://{F}\\..\\Other\\"), L""},
        Address{"EscapedDots", L"URL=file://{F}%2e%2e\\Other\\",
                Elsewhere(L"file://{F}%2e%2e\\Other\\"), L""},
        Address{"ASubfolder", L"URL=file://{F}app/", Elsewhere(L"file://{F}app/"), L""},
        Address{"ASecondServerInCapitals", L"URL=file://{F}\r\nMirror=FILE://\\\\otherserver\\x\\",
                Elsewhere(L"FILE://\\\\otherserver\\x\\"), L""},
        Address{"OnlyInAComment", L"; URL=file://{F}\r\nURL=http://updates.example.invalid/",
                kNeverSetUp, L""},
        Address{"AServerPathWithoutScheme", L"; file://{F}\r\nURL=\\\\otherserver\\x\\",
                kNeverSetUp, L""}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

// The folder as Wine's drive Z: (the Unix root) reaches it.
std::wstring ThroughDriveZ(const std::wstring& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return {};
    char* name = unixName(path.c_str());
    if (name == nullptr) return {};
    std::wstring unix(name, name + std::strlen(name));
    HeapFree(GetProcessHeap(), 0, name);
    if (unix.empty() || unix.back() != L'/') unix += L'/';
    // Wine names C: by its link "dosdevices/c:", whose ":" no Windows name may hold.
    unix = ReplaceAll(unix, L"/dosdevices/c:/", L"/drive_c/");
    return L"Z:" + ReplaceAll(unix, L"/", L"\\");
}

// The file spells the folder otherwise than the argument (through another drive): the two
// are the same folder by identity, and connect stores the spelling it checked.
TEST_F(FolderIntegrityTest, ConnectStoresTheSpellingItChecked) {
    Prepare();
    const std::wstring throughZ = ThroughDriveZ(target_.Path());
    if (throughZ.empty()) GTEST_SKIP() << "not under Wine: no drive Z: for the Unix root";
    ASSERT_EQ(Setup(throughZ).exitCode, 0);
    StoreSetting(L"LocalUpdateURL", L"");
    const ToolRun run = Connect(target_.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Setting(L"LocalUpdateURL"), throughZ);
}

// What status says of a file that leads below the folder, of an installer that --verify
// cannot read, and of control characters in the installer entry.
TEST_F(FolderIntegrityTest, StatusSaysWhatTheFolderHolds) {
    const std::string config =
        "[Update]\r\nURL=http://updates.example.invalid/demo/app/\r\n"
        "ServerFileName=\"DemoSetup.exe\"\r\n";
    Prepare(config);
    // Set up with a default URL shorter than the file's: "…/demo/app/" became "…\app/".
    ASSERT_EQ(Tool({L"setup", maker_, kApplication, L"http://updates.example.invalid/demo/",
                    kConfigName, target_.Path()})
                  .exitCode,
              0);
    const ToolRun json = StatusJson();
    EXPECT_NE(json.output.find("\"installerCurrent\":true,\"configCurrent\":false,"),
              std::string::npos)
        << json.output;
    const ToolRun connect = Connect(target_.Path());
    EXPECT_EQ(connect.exitCode, 1);
    EXPECT_EQ(connect.errors, Utf8(ReplaceAll(Elsewhere(L"file://" + target_.Path() + L"app/"),
                                              L"{C}", target_.Path() + kConfigName)));

    const std::wstring held = target_.Path() + kInstallerName;
    {
        UniqueFile holder(
            CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        const ToolRun verify = Tool({L"status", maker_, kApplication, L"--verify", L"--json"});
        EXPECT_NE(verify.output.find("\"installerCurrent\":null,"), std::string::npos)
            << verify.output;
        const ToolRun text = Tool({L"status", maker_, kApplication, L"--verify"});
        EXPECT_NE(text.output.find(Utf8(L"Update-Datei aktuell:   unbekannt (nicht Byte für Byte "
                                        L"vergleichbar: " +
                                        DescribeSystemError(ERROR_SHARING_VIOLATION) + L": \"" +
                                        held + L"\")\r\n")),
                  std::string::npos)
            << text.output;
    }

    target_.Write(kConfigName, "URL=file://x\r\nServerFileName=a\x1b[2Jb\x07.exe\r\n");
    const ToolRun text = StatusText();
    EXPECT_NE(text.output.find(Utf8(L"Installationsprogramm:  a\uFFFD[2Jb\uFFFD.exe, fehlt\r\n")),
              std::string::npos)
        << text.output;
}

}  // namespace
}  // namespace tarnwick::e2e
