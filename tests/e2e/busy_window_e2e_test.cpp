// The window while a command runs: keys, clicks and close requests start or end nothing
// else, Esc and the close requests cancel the run, the progress window shows every stage of
// a run on a slow server, and the end of the session waits for the run or cancels it.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <tuple>

#include "app/win/control_ids.h"
#include "e2e/real_keys.h"
#include "e2e/scenario.h"
#include "e2e/shares.h"
#include "e2e/tool_run.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

constexpr wchar_t kCancelled[] = L"Der Vorgang wurde abgebrochen.";
constexpr wchar_t kSetupSucceeded[] = L"Der (lokale) Update-Server wurde erfolgreich festgelegt!";
constexpr char kEarlierConfig[] = "earlier configuration";
// Patience for a run on \\stalledserver, where every new name takes a listing of 4 s.
constexpr int kStalledRunPolls = 3000;

// Whether the window answers a message: a window that waits for the file system does not.
// The limit only keeps a hung window from hanging the test.
bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
}

std::wstring ProgressText(HWND progress) {
    wchar_t text[256] = {};
    GetDlgItemTextW(progress, kLblProgress, text, 256);
    return text;
}

bool CanCancel(HWND progress) { return IsWindowEnabled(GetDlgItem(progress, IDCANCEL)) != FALSE; }

class BusyWindowTest : public Scenario {
  protected:
    // The earlier pair in `folder`, which a cancelled run leaves as it was.
    static void WriteEarlierPair(const testing::TempFolder& folder) {
        folder.Write(kConfigName, kEarlierConfig);
        folder.Write(kInstallerName, "earlier installer");
    }

    // The earlier pair as it was, and nothing of the run's own left; the window's probe may
    // have its file there for a moment.
    void ExpectEarlierPair(const testing::TempFolder& folder) {
        const std::wstring listing = folder.Listing();
        EXPECT_EQ(listing.find(L"~tarnwick"), std::wstring::npos)
            << "no temporary file and no lock left: " << Utf8(listing);
        EXPECT_EQ(folder.Read(kConfigName), kEarlierConfig);
        EXPECT_EQ(folder.Read(kInstallerName), "earlier installer");
        EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt) << "no setting written";
    }

    // Starts the window on a target folder of `share`, with an installer of `size` bytes,
    // and waits until set-up may be pressed.
    std::unique_ptr<TarnwickProcess> StartOn(const testing::TempFolder& folder, std::size_t size) {
        auto process = StartWindow();
        program_.Write(kInstallerName, std::string(size, 'K'));
        process->Type(kTxtUpdateFolder, folder.Path());
        EXPECT_TRUE(process->WaitForEnabled(kCmdSetup, true));
        return process;
    }

    // The window, still open after a cancelled run, answers and closes at once; then the
    // folder holds the earlier pair alone.
    static void ExpectOpenAndClose(TarnwickProcess& process, const testing::TempFolder& folder) {
        EXPECT_TRUE(Eventually([&] { return IsWindowEnabled(process.Window()) != FALSE; }));
        EXPECT_TRUE(IsWindowVisible(process.Window()));
        EXPECT_TRUE(Answers(process.Window()));
        process.Click(kCmdCancel);
        EXPECT_EQ(process.WaitForExit(), 0);
        EXPECT_EQ(folder.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    }
};

struct KeyCase {
    const char* name;
    void (*press)(const TarnwickProcess&);
    bool cancels;  // acts as "Abbrechen"; otherwise ignored
};

const KeyCase kKeys[] = {
    {"Escape", [](const TarnwickProcess& p) { p.PressKey(VK_ESCAPE); }, true},
    {"AltZ", [](const TarnwickProcess& p) { p.PressAlt(L'z'); }, false},
    {"AltX", [](const TarnwickProcess& p) { p.PressAlt(L'x'); }, false},
    {"AltFAgain", [](const TarnwickProcess& p) { p.PressAlt(L'f'); }, false},
    {"Space", [](const TarnwickProcess& p) { p.PressKey(VK_SPACE); }, false},
    {"Enter", [](const TarnwickProcess& p) { p.PressKey(VK_RETURN); }, false},
    {"AltF4", [](const TarnwickProcess& p) { p.PressAltF4(); }, true},
    {"CloseMessage", [](const TarnwickProcess& p) { PostMessageW(p.Window(), WM_CLOSE, 0, 0); },
     true},
};

class KeyDuringRunTest : public BusyWindowTest,
                         public ::testing::WithParamInterface<std::tuple<KeyCase, int>> {};

// A key shortly after Alt+F, before or after the progress window appeared: the window stays,
// keeps answering, and the run either ends as it would have or is cancelled and says so.
TEST_P(KeyDuringRunTest, StartsNothingAndEndsNothingButTheRun) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const auto [key, delay] = GetParam();
    const testing::TempFolder target(*slow);
    WriteEarlierPair(target);
    // Its copy takes seconds on the slow share, whatever the machine.
    auto process = StartOn(target, 16 << 20);
    process->PressAlt(L'f');
    Sleep(static_cast<DWORD>(delay));
    key.press(*process);
    EXPECT_TRUE(Answers(process->Window()));
    EXPECT_TRUE(IsWindowVisible(process->Window()));

    const MessageBoxContent box = process->ExpectMessageBox();
    if (key.cancels) {
        EXPECT_EQ(box.text, kCancelled);
        EXPECT_EQ(box.icon, BoxIcon::kInformation);
        ExpectEarlierPair(target);
        ExpectOpenAndClose(*process, target);
        return;
    }
    EXPECT_EQ(box.text, kSetupSucceeded);
    EXPECT_EQ(process->WaitForExit(), 0) << "one message, then the window closed";
    EXPECT_EQ(target.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_TRUE(target.Read(kInstallerName) == std::string(16 << 20, 'K'));
    EXPECT_EQ(Setting(L"LocalUpdateURL"), target.Path());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDuringRunTest,
                         ::testing::Combine(::testing::ValuesIn(kKeys),
                                            ::testing::Values(100, 300, 600)),
                         [](const ::testing::TestParamInfo<std::tuple<KeyCase, int>>& each) {
                             return std::string(std::get<0>(each.param).name) + "After" +
                                    std::to_string(std::get<1>(each.param)) + "ms";
                         });

struct RunStart {
    const char* name;
    void (*start)(const TarnwickProcess&);
};

const RunStart kRunStarts[] = {
    {"AltF", [](const TarnwickProcess&) { StrikeAltLetter(L'f'); }},
    {"Click", [](const TarnwickProcess& p) { p.Click(kCmdSetup); }},
    {"AltX", [](const TarnwickProcess&) { StrikeAltLetter(L'x'); }},
};

class RealEscapeTest : public BusyWindowTest,
                       public ::testing::WithParamInterface<std::tuple<RunStart, int>> {};

// A real Esc, from the keyboard, cancels the run from its first moment on: before the
// progress window shows, the disabled main window has no focused control and the key comes
// as a system key.
TEST_P(RealEscapeTest, CancelsTheRunFromItsFirstMoment) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const auto [start, delay] = GetParam();
    const testing::TempFolder target(*slow);
    WriteEarlierPair(target);
    auto process = StartOn(target, 16 << 20);
    ASSERT_TRUE(process->WaitForSetUpAndExtract(true, true));
    ASSERT_TRUE(Eventually([&] { return GetForegroundWindow() == process->Window(); }));
    start.start(*process);
    Sleep(static_cast<DWORD>(delay));
    StrikeKey(VK_ESCAPE);
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, kCancelled);
    EXPECT_EQ(box.icon, BoxIcon::kInformation);
    ExpectEarlierPair(target);
    ExpectOpenAndClose(*process, target);
}

INSTANTIATE_TEST_SUITE_P(Moments, RealEscapeTest,
                         ::testing::Combine(::testing::ValuesIn(kRunStarts),
                                            ::testing::Values(100, 400, 650, 900)),
                         [](const ::testing::TestParamInfo<std::tuple<RunStart, int>>& each) {
                             return std::string(std::get<0>(each.param).name) + "ThenEscAfter" +
                                    std::to_string(std::get<1>(each.param)) + "ms";
                         });

struct CommandCase {
    const char* name;
    int button;
    const wchar_t* headline;
};

const CommandCase kCommands[] = {
    {"SetUp", kCmdSetup, L"Der lokale Update-Server wird festgelegt …"},
    {"Extract", kCmdCopy, L"Die Update-Datei wird extrahiert …"},
};

class ProgressHeadlineTest : public BusyWindowTest,
                             public ::testing::WithParamInterface<CommandCase> {};

// A 3 GB installer (sparse in the program folder): the headline names the command, the line
// under the bar counts megabytes, and through the copy and its cancel the bar never goes
// back.
TEST_P(ProgressHeadlineTest, NamesTheCommandAndNeverGoesBack) {
    const CommandCase& command = GetParam();
    WriteEarlierPair(target_);
    auto process = StartWindow();
    {
        const UniqueFile installer(CreateFileW(program_.Native(kInstallerName).c_str(),
                                               GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(installer);
        LARGE_INTEGER size{};
        size.QuadPart = 3'000'000'000LL;
        ASSERT_TRUE(SetFilePointerEx(installer.get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(installer.get()));
    }
    process->Type(kTxtUpdateFolder, TypedTarget());
    ASSERT_TRUE(process->WaitForSetUpAndExtract(true, true));
    process->Click(command.button);
    const HWND progress = process->WaitForProgressWindow();
    ASSERT_NE(progress, nullptr);
    const HWND bar = GetDlgItem(progress, kPrgCopy);
    int highest = 0;
    bool wentBack = false;
    // A reading taken as the bar goes away with its window is no reading.
    const auto watchBar = [&] {
        const int position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
        if (!IsWindow(bar)) return;
        wentBack = wentBack || position < highest;
        highest = std::max(highest, position);
    };
    ASSERT_TRUE(Eventually([&] {
        watchBar();
        return ProgressText(progress).find(L" von 3000,0 MB kopiert") != std::wstring::npos;
    })) << Utf8(ProgressText(progress));
    wchar_t headline[256] = {};
    GetDlgItemTextW(progress, kLblProgressTitle, headline, 256);
    EXPECT_STREQ(headline, command.headline);
    ASSERT_TRUE(Eventually([&] {
        watchBar();
        return highest > 0;
    }));
    PostMessageW(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(Eventually([&] {
        if (!IsWindow(progress)) return true;
        watchBar();
        return false;
    }));
    EXPECT_FALSE(wentBack) << "the bar went back from " << highest;
    EXPECT_EQ(process->ExpectMessageBox().text, kCancelled);
    EXPECT_EQ(target_.Read(kInstallerName), "earlier installer");
    EXPECT_EQ(target_.Read(kConfigName), kEarlierConfig);
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, ProgressHeadlineTest, ::testing::ValuesIn(kCommands),
                         [](const auto& each) { return std::string(each.param.name); });

class ProgressKeyTest : public BusyWindowTest, public ::testing::WithParamInterface<UINT> {};

// On the progress window, the keys that press a focused button press "Abbrechen", and Esc
// presses it from anywhere.
TEST_P(ProgressKeyTest, CancelsTheRun) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*slow);
    WriteEarlierPair(target);
    auto process = StartOn(target, 16 << 20);
    process->Click(kCmdSetup);
    const HWND progress = process->WaitForProgressWindow();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(Eventually([&] { return process->Focus() == GetDlgItem(progress, IDCANCEL); }));
    process->PressKey(GetParam());
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, kCancelled);
    ExpectEarlierPair(target);
    ExpectOpenAndClose(*process, target);
}

INSTANTIATE_TEST_SUITE_P(Keys, ProgressKeyTest, ::testing::Values(VK_RETURN, VK_SPACE, VK_ESCAPE),
                         [](const ::testing::TestParamInfo<UINT>& each) {
                             return std::string(each.param == VK_RETURN  ? "Enter"
                                                : each.param == VK_SPACE ? "Space"
                                                                         : "Escape");
                         });

// A server that stops answering while the run looks the folder up: the progress window shows
// the stage, "Abbrechen" works there, and the run ends as cancelled once the server answers.
// Meanwhile the main window's controls are drawn disabled, as none of them takes input;
// afterwards they are as the probe decides, and the focus is back in the field.
TEST_F(BusyWindowTest, AStalledServerShowsTheStageAndCanBeCancelled) {
    const auto stalledShare = Share(kStalledShare);
    if (!stalledShare) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*stalledShare);
    WriteEarlierPair(target);
    auto process = StartOn(target, 1 << 20);
    StalledListing stall;
    if (!stall.Active()) GTEST_SKIP() << kNoStalledShare;
    process->PressAlt(L'f');
    const HWND progress = process->WaitForProgressWindow();
    ASSERT_NE(progress, nullptr) << "the progress window appears while the server is silent";
    const int controls[] = {kTxtUpdateFolder, kCmdBrowse, kCmdSetup,
                            kCmdReset,        kCmdCopy,   kCmdCancel};
    for (const int id : controls) EXPECT_FALSE(process->IsEnabled(id)) << "control " << id;
    EXPECT_TRUE(Eventually([&] {
        return ProgressText(progress) == L"Das Verzeichnis wird geprüft …";
    })) << Utf8(ProgressText(progress));
    EXPECT_TRUE(CanCancel(progress));
    EXPECT_TRUE(Answers(process->Window()));
    EXPECT_TRUE(Answers(progress));
    PostMessageW(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(Eventually([&] {
        return ProgressText(progress) == L"Der Vorgang wird abgebrochen …" && !CanCancel(progress);
    })) << Utf8(ProgressText(progress));
    EXPECT_TRUE(IsWindowVisible(process->Window()));

    stall.Release();
    EXPECT_TRUE(Eventually([&] { return !IsWindow(progress); }, kStalledRunPolls));
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, kCancelled);
    EXPECT_EQ(box.icon, BoxIcon::kInformation);
    for (const int id : controls) {
        EXPECT_TRUE(process->WaitForEnabled(id, true)) << "control " << id;
    }
    EXPECT_TRUE(Eventually([&] { return process->Focus() == process->Control(kTxtUpdateFolder); }));
    ExpectEarlierPair(target);
    ExpectOpenAndClose(*process, target);
}

// From the first move on, the run completes: "Abbrechen" is off, the text says the run is
// finishing, and neither "Abbrechen" nor the close box stops it. (Each new name on
// \\stalledserver takes a listing of 4 s, so the moves into an empty folder take a while.)
TEST_F(BusyWindowTest, AFinishingRunCannotBeCancelled) {
    const auto stalledShare = Share(kStalledShare);
    if (!stalledShare) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*stalledShare);
    auto process = StartOn(target, 1 << 20);
    process->PressAlt(L'f');
    const HWND progress = process->WaitForProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(CanCancel(progress));
    constexpr wchar_t kFinishing[] = L"Der Vorgang wird abgeschlossen …";
    ASSERT_TRUE(Eventually([&] { return ProgressText(progress) == kFinishing; }, kStalledRunPolls))
        << Utf8(ProgressText(progress));
    EXPECT_FALSE(CanCancel(progress));
    PostMessageW(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
    process->ClickCloseBox();
    EXPECT_TRUE(Answers(process->Window()));
    EXPECT_TRUE(Eventually([&] { return !IsWindow(progress); }, kStalledRunPolls));
    EXPECT_EQ(process->ExpectMessageBox().text, kSetupSucceeded);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), target.Path());
}

// While a run writes, the window holds up the end of the session; when the session ends
// anyway, the run is cancelled and its temporary files are gone before the window answers.
TEST_F(BusyWindowTest, TheSessionsEndWaitsForTheRunOrCancelsIt) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*slow);
    WriteEarlierPair(target);
    auto process = StartOn(target, 16 << 20);
    const auto querySession = [&] {
        DWORD_PTR mayEnd = 99;
        EXPECT_NE(SendMessageTimeoutW(process->Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                      SMTO_ABORTIFHUNG, 10000, &mayEnd),
                  0);
        return mayEnd;
    };
    EXPECT_EQ(querySession(), static_cast<DWORD_PTR>(TRUE)) << "nothing runs yet";

    process->PressAlt(L'f');
    const HWND progress = process->WaitForProgressWindow();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(Eventually([&] {
        return ProgressText(progress).find(L" MB kopiert") != std::wstring::npos;
    })) << Utf8(ProgressText(progress));
    EXPECT_EQ(querySession(), static_cast<DWORD_PTR>(FALSE));

    DWORD_PTR ignored = 0;
    ASSERT_NE(SendMessageTimeoutW(process->Window(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF,
                                  SMTO_ABORTIFHUNG, 60000, &ignored),
              0);
    ExpectEarlierPair(target);
    EXPECT_FALSE(IsWindow(progress));
    EXPECT_EQ(querySession(), static_cast<DWORD_PTR>(TRUE));
    // No message follows: the close request finds no command under way and closes at once.
    ExpectOpenAndClose(*process, target);
}

}  // namespace
}  // namespace tarnwick::e2e
