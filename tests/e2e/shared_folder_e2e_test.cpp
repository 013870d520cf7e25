// A folder on a server: reached by its UNC path, written by several runs at once, and runs
// that are killed or interrupted in the middle of a large copy.
#include <filesystem>
#include <optional>
#include <thread>

#include "app/win/control_ids.h"
#include "e2e/shares.h"
#include "e2e/tool_scenario.h"
#include "support/replace_all.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

constexpr wchar_t kLockFile[] = L"~tarnwick.lock";

std::string Rewritten(const std::string& config, const std::wstring& folder) {
    return testing::ReplaceAll(config, "http://updates.example.invalid/demo/",
                               "file://" + Utf8(folder));
}

// The temporary files in `folder`: those of a run still writing or of one that was killed.
std::vector<std::wstring> TemporaryFiles(const testing::TempFolder& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Native())) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.rfind(L"~tarnwick", 0) == 0 && name.size() > 4 &&
            name.substr(name.size() - 4) == L".tmp") {
            names.push_back(name);
        }
    }
    return names;
}

// Whether a temporary file in `folder` has grown past `bytes`: the copy is under way.
bool CopyUnderWay(const testing::TempFolder& folder, std::uintmax_t bytes) {
    for (const std::wstring& name : TemporaryFiles(folder)) {
        std::error_code ignored;
        if (std::filesystem::file_size(folder.Native(name), ignored) > bytes) return true;
    }
    return false;
}

// Presses Ctrl+C in the console of `processId`: the driver joins that console for the moment
// and lets the signal pass by. (Wine raises Ctrl+C for the caller's process group, and does
// not raise Ctrl+Break at all.)
bool PressCtrlCInConsoleOf(DWORD processId) {
    FreeConsole();
    if (!AttachConsole(processId)) return false;
    SetConsoleCtrlHandler(nullptr, TRUE);
    const bool raised = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
    Sleep(500);  // the signal reaches the driver too; it must not arrive after the handler went
    FreeConsole();
    SetConsoleCtrlHandler(nullptr, FALSE);
    return raised;
}

class SharedFolderTest : public ToolScenario {
  protected:
    std::wstring Cmd() const { return program_.Path() + L"TarnwickCmd.exe"; }
};

// The main use of the tool: a folder on a server, set up through the window by its UNC path.
TEST_F(SharedFolderTest, TheWindowSetsUpAFolderOnAServer) {
    const auto share = Share(kLanShare);
    ASSERT_TRUE(share) << "scripts/test-shares.sh makes \\\\lanserver\\updates";
    const testing::TempFolder folder(*share);
    ASSERT_EQ(folder.Path().rfind(L"\\\\lanserver\\updates\\", 0), 0u) << Utf8(folder.Path());
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, folder.Path().substr(0, folder.Path().size() - 1));
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdSetup);
    EXPECT_EQ(process->ExpectMessageBox().text,
              L"Der (lokale) Update-Server wurde erfolgreich festgelegt!");
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(folder.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(folder.Read(kConfigName), Rewritten(kConfigWithEntry, folder.Path()));
    EXPECT_EQ(folder.Read(kInstallerName), kInstallerBytes);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), folder.Path());
}

// A server that takes seconds to create a file: while the probe waits for it, the window
// goes on answering; the buttons follow once the server has answered.
TEST_F(SharedFolderTest, TheWindowKeepsAnsweringWhileTheServerIsSlowToAnswer) {
    const auto stalled = Share(kStalledShare);
    if (!stalled) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder folder(*stalled);
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, folder.Path());
    // Each probe waits 4 s for its file; a window that waited with it would miss this limit,
    // which is only there so that a hung window fails the test instead of hanging it.
    constexpr UINT kHungAfter = 3000;
    int answers = 0;
    while (!process->IsEnabled(kCmdSetup) && answers < 200) {
        DWORD_PTR result = 0;
        ASSERT_NE(SendMessageTimeoutW(process->Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                                      kHungAfter, &result),
                  0)
            << "the window did not answer after " << answers << " answers";
        ++answers;
        Sleep(50);
    }
    EXPECT_TRUE(process->WaitForSetUpAndExtract(true, true));
    EXPECT_GT(answers, 0) << "the window answered while the probe waited";
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(folder.Listing(), L"") << "the probe file is gone";
}

// A folder typed while the probe of a silent server's folder still waits is probed at once:
// the buttons follow it, and the silent server's late answer changes nothing.
TEST_F(SharedFolderTest, AFolderTypedWhileAServerIsSilentIsProbedAtOnce) {
    const auto stalled = Share(kStalledShare);
    if (!stalled) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder silent(*stalled);
    auto process = StartWindow();
    StalledListing stall;
    if (!stall.Active()) GTEST_SKIP() << kNoStalledShare;
    process->Type(kTxtUpdateFolder, silent.Path());
    // Long enough for a tick to start the probe that the server leaves waiting.
    Sleep(3 * kTimerInterval);
    EXPECT_FALSE(process->IsEnabled(kCmdSetup));
    process->Type(kTxtUpdateFolder, TypedTarget());
    EXPECT_TRUE(process->WaitForSetUpAndExtract(true, true))
        << "the local folder decides while the server is still silent";
    stall.Release();
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(silent.Listing(), L"") << "the late probe removed its file";
    EXPECT_EQ(target_.Listing(), L"");
}

// A window closed while its probe still waits on a silent server ends all the same, and the
// probe file, if the server created it at all, goes with its handle when the server answers.
TEST_F(SharedFolderTest, AProbeTheServerHoldsWhenTheWindowClosesLeavesNoFile) {
    const auto stalled = Share(kStalledShare);
    if (!stalled) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder silent(*stalled);
    auto process = StartWindow();
    StalledListing stall;
    if (!stall.Active()) GTEST_SKIP() << kNoStalledShare;
    process->Type(kTxtUpdateFolder, silent.Path());
    // Long enough for a tick to start the probe that the server leaves waiting.
    Sleep(3 * kTimerInterval);
    EXPECT_FALSE(process->IsEnabled(kCmdSetup));
    process->Click(kCmdCancel);
    EXPECT_TRUE(Eventually([&] { return !IsWindowVisible(process->Window()); }));
    stall.Release();
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_TRUE(Eventually([&] { return silent.Listing().empty(); })) << silent.Listing();
}

// A long copy in the window: it shows its progress in a window of its own while the main
// window paints but takes no input; "Abbrechen" leaves the folder exactly as it was, writes
// no setting, says so (as information: nothing went wrong) and leaves the window open.
TEST_F(SharedFolderTest, TheWindowShowsALongCopyAndCancelsIt) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*slow);
    target.Write(kConfigName, "earlier configuration");
    target.Write(kInstallerName, "earlier installer");
    auto process = StartWindow();
    program_.Write(kInstallerName, std::string(16 << 20, 'L'));
    process->Type(kTxtUpdateFolder, target.Path());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdSetup);

    HWND progress = process->WaitForProgressWindow();
    ASSERT_NE(progress, nullptr);
    // It paints: an empty corner of it shows the dialog colour on the screen.
    EXPECT_TRUE(Eventually([&] {
        RECT box{};
        GetWindowRect(progress, &box);
        HDC screen = GetDC(nullptr);
        const COLORREF corner = GetPixel(screen, box.left + 12, box.bottom - 12);
        ReleaseDC(nullptr, screen);
        return corner == GetSysColor(COLOR_BTNFACE);
    }));
    EXPECT_FALSE(IsWindowEnabled(process->Window())) << "no input while the command runs";
    DWORD_PTR answer = 0;
    EXPECT_NE(
        SendMessageTimeoutW(process->Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 4000, &answer), 0)
        << "the main window goes on answering";
    wchar_t text[256] = {};
    Eventually([&] { return GetDlgItemTextW(progress, kLblProgress, text, 256) > 0; });
    EXPECT_NE(std::wstring(text).find(L" von 16,8 MB kopiert"), std::wstring::npos) << Utf8(text);
    PostMessageW(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);

    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, L"Der Vorgang wurde abgebrochen.");
    EXPECT_EQ(box.icon, BoxIcon::kInformation);
    EXPECT_FALSE(process->HasEnded());
    EXPECT_TRUE(Eventually([&] { return IsWindowEnabled(process->Window()) != FALSE; }));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(target.Read(kConfigName), "earlier configuration");
    EXPECT_EQ(target.Read(kInstallerName), "earlier installer");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
}

TEST_F(SharedFolderTest, TheWindowCompletesALongCopyWithItsProgressShown) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*slow);
    auto process = StartWindow();
    const std::string installer(16 << 20, 'L');
    program_.Write(kInstallerName, installer);
    process->Type(kTxtUpdateFolder, target.Path());
    ASSERT_TRUE(process->WaitForEnabled(kCmdCopy, true));
    process->Click(kCmdCopy);
    EXPECT_NE(process->WaitForProgressWindow(), nullptr);
    EXPECT_EQ(process->ExpectMessageBox().text,
              L"Die Installationsdatei für die Aktualisierung wurde extrahiert!");
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target.Listing(), L"DemoSetup.exe");
    EXPECT_TRUE(target.Read(kInstallerName) == installer);
}

// Two administrators, or a script started on several machines, set up one folder at once
// from two builds: every run succeeds or fails clearly, and the folder always holds one
// run's pair, whole, with nothing left over.
TEST_F(SharedFolderTest, ConcurrentSetUpsLeaveOneRunsPair) {
    const auto lan = Share(kLanShare);
    ASSERT_TRUE(lan);
    Install(L"1");
    testing::TempFolder other;
    std::filesystem::copy_file(program_.Native(L"TarnwickCmd.exe"),
                               other.Native(L"TarnwickCmd.exe"));
    struct Build {
        const testing::TempFolder& folder;
        std::string config;
        std::string installer;
    };
    const Build builds[] = {
        {program_, std::string(kConfigWithEntry) + "; build 1\r\n", std::string(6 << 20, '1')},
        {other, std::string(kConfigWithEntry) + "; build 2\r\n", std::string(6 << 20, '2')},
    };
    for (const Build& build : builds) {
        build.folder.Write(kConfigName, build.config);
        build.folder.Write(kInstallerName, build.installer);
    }
    std::vector<std::filesystem::path> shares{*lan};
    if (const auto slow = Share(kSlowShare)) shares.push_back(*slow);
    for (const auto& share : shares) {
        const testing::TempFolder target(share);
        for (int round = 1; round <= 4; ++round) {
            const std::string context = Utf8(target.Path()) + ", round " + std::to_string(round);
            std::vector<std::unique_ptr<RunningTool>> runs;
            for (const Build& build : builds) {
                runs.push_back(std::make_unique<RunningTool>(
                    build.folder.Path() + L"TarnwickCmd.exe", SetupArguments(target.Path())));
            }
            for (auto& run : runs) {
                const ToolRun finished = run->Finish();
                EXPECT_EQ(finished.exitCode, 0) << context << ": " << finished.errors;
                EXPECT_TRUE(finished.errors.empty() ||
                            finished.errors.find("schreibt gerade ein anderer Tarnwick-Lauf; "
                                                 "warte") != std::string::npos)
                    << context << ": " << finished.errors;
            }
            EXPECT_EQ(target.Listing(), L"DemoSetup.exe DemoUpdate.ini") << context;
            const std::string config = target.Read(kConfigName);
            const std::string installer = target.Read(kInstallerName);
            const bool pairOfFirst = config == Rewritten(builds[0].config, target.Path()) &&
                                     installer == builds[0].installer;
            const bool pairOfSecond = config == Rewritten(builds[1].config, target.Path()) &&
                                      installer == builds[1].installer;
            EXPECT_TRUE(pairOfFirst || pairOfSecond) << context << ": a mixed or torn pair";
        }
    }
}

// While another run holds the folder, TarnwickCmd waits as long as --wait says and then
// fails clearly; the window fails at once rather than freeze.
TEST_F(SharedFolderTest, ABusyFolderIsWaitedForAndThenRefused) {
    const auto lan = Share(kLanShare);
    ASSERT_TRUE(lan);
    const testing::TempFolder target(*lan);
    Prepare();
    target.Write(kInstallerName, "earlier installer");
    const std::wstring lockPath = target.Path() + kLockFile;
    UniqueFile otherRun(CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                    nullptr, OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(otherRun);
    const std::wstring busy =
        L"In das Verzeichnis \"" + target.Path() + L"\" schreibt gerade ein anderer Tarnwick-Lauf";
    const ToolRun run = Tool(SetupArguments(target.Path(), {L"--wait=1"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, Utf8(busy + L"; warte bis zu 1 Sekunden darauf …\r\n" + busy +
                               L", auf diesem oder einem anderen Rechner (Kopieren der "
                               L"Konfigurationsdatei).\r\n"));

    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, target.Path());
    ASSERT_TRUE(process->WaitForEnabled(kCmdCopy, true));
    process->Click(kCmdCopy);
    EXPECT_EQ(process->ExpectMessageBox().text,
              L"Fehler beim Extrahieren der Installationsdatei (" + busy +
                  L", auf diesem oder einem anderen Rechner).");
    EXPECT_FALSE(process->HasEnded());
    // Closed first: the window's probe may be between creating and removing its file.
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target.Listing(), L"DemoSetup.exe ~tarnwick.lock");
    EXPECT_EQ(target.Read(kInstallerName), "earlier installer");

    otherRun.reset();
    EXPECT_EQ(target.Listing(), L"DemoSetup.exe") << "the lock goes with its handle";
    EXPECT_EQ(Tool(SetupArguments(target.Path())).exitCode, 0);
}

// On a console, a long copy shows its progress in one line, overwritten in place; the
// message follows on a line of its own.
TEST_F(SharedFolderTest, TheCommandLineShowsALongCopysProgressOnAConsole) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*slow);
    Prepare(kConfigWithEntry, false);
    program_.Write(kInstallerName, std::string(16 << 20, 'L'));
    // A command prompt of its own runs the tool and keeps its console open afterwards.
    const std::wstring commandLine = L"cmd.exe /k \"\"" + Cmd() + L"\" extract " + maker_ + L" \"" +
                                     kApplication + L"\" " + kConfigName + L" \"" +
                                     target.Path().substr(0, target.Path().size() - 1) + L"\"\"";
    STARTUPINFOW startup{};
    const ChildProcess console =
        StartChildProcess(nullptr, commandLine, false, CREATE_NEW_CONSOLE, startup);
    ASSERT_TRUE(console.process);
    std::wstring text;
    EXPECT_TRUE(Eventually([&] {
        text = ConsoleText(console.processId);
        return text.find(L"wurde extrahiert!") != std::wstring::npos;
    }));
    TerminateProcess(console.process.get(), 0);
    EXPECT_NE(text.find(L" 100 %  ("), std::wstring::npos) << Utf8(text.substr(0, 600));
    EXPECT_NE(text.find(L" MB/s)"), std::wstring::npos);
    EXPECT_LT(text.find(L" 100 %  ("), text.find(L"Die Installationsdatei"));
}

// A run killed outright in the middle of a large copy leaves its temporary file: status
// shows it, and the next run that writes into the folder removes it.
TEST_F(SharedFolderTest, AKilledCopyIsClearedByTheNextRun) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*slow);
    Prepare(kConfigWithEntry, false);
    const std::string installer(16 << 20, 'L');
    program_.Write(kInstallerName, installer);
    StoreSetting(L"LocalUpdateURL", target.Path());
    StoreSetting(L"UpdaterConfigFile", kConfigName);

    RunningTool run(Cmd(), {L"extract", maker_, kApplication, kConfigName, target.Path()});
    ASSERT_TRUE(Eventually([&] { return CopyUnderWay(target, 1 << 20); }));
    TerminateProcess(run.Process(), 9);
    EXPECT_EQ(run.Finish().exitCode, 9);
    const std::vector<std::wstring> leftovers = TemporaryFiles(target);
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_FALSE(target.Exists(kLockFile)) << "the lock went with the killed process";

    const ToolRun status = StatusText();
    EXPECT_NE(status.output.find(Utf8(L"Temporäre Dateien:      " + leftovers[0])),
              std::string::npos)
        << status.output;
    EXPECT_NE(StatusJson().output.find("\"temporaryFiles\":[\"" + Utf8(leftovers[0]) + "\"]"),
              std::string::npos);

    const ToolRun setup = Setup(target.Path());
    EXPECT_EQ(setup.exitCode, 0) << setup.errors;
    EXPECT_EQ(target.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_TRUE(target.Read(kInstallerName) == installer);
}

// Ctrl+C stops a copy cleanly: exit code 1, a message, the earlier installer as it was and
// no temporary file.
TEST_F(SharedFolderTest, CtrlCStopsTheCopyCleanly) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*slow);
    Prepare(kConfigWithEntry, false);
    program_.Write(kInstallerName, std::string(16 << 20, 'L'));
    target.Write(kInstallerName, "earlier installer");
    // A console of its own, as in a command prompt; its streams still go to the driver.
    RunningTool run(Cmd(), {L"extract", maker_, kApplication, kConfigName, target.Path()},
                    CREATE_NEW_CONSOLE);
    ASSERT_TRUE(Eventually([&] { return CopyUnderWay(target, 1 << 20); }));
    EXPECT_TRUE(PressCtrlCInConsoleOf(run.ProcessId()));
    const ToolRun stopped = run.Finish();
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.errors, Utf8(L"Fehler beim Extrahieren der Installationsdatei (Der "
                                   L"Vorgang wurde abgebrochen).\r\n"));
    EXPECT_EQ(target.Listing(), L"DemoSetup.exe");
    EXPECT_TRUE(target.Read(kInstallerName) == "earlier installer");
}

}  // namespace
}  // namespace tarnwick::e2e
