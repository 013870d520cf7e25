// Another program on the desktop sends the window a WM_COPYDATA far larger than any request
// of a later start: the window takes no harm from it, idle or while a run writes.
#include <vector>

#include "app/win/control_ids.h"
#include "e2e/scenario.h"
#include "e2e/shares.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

constexpr wchar_t kSetupSucceeded[] = L"Der (lokale) Update-Server wurde erfolgreich festgelegt!";

// Sends `megabytes` of data, marked as a later start's request; what the window answers does
// not matter, only that it stays.
void SendLargeCopyData(HWND window, std::size_t megabytes) {
    std::vector<wchar_t> data(megabytes * (1 << 20) / sizeof(wchar_t), L'x');
    COPYDATASTRUCT request{};
    request.dwData = 0x54574331;
    request.cbData = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    request.lpData = data.data();
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request),
                        SMTO_ABORTIFHUNG, 30000, &answer);
}

// Whether the window answers a message; the limit only keeps a hung window from hanging the
// test.
bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
}

class LargeMessageTest : public Scenario, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LargeMessageTest, TheIdleWindowStays) {
    auto process = StartWindow();
    SendLargeCopyData(process->Window(), GetParam());
    EXPECT_TRUE(Answers(process->Window()));
    EXPECT_FALSE(process->HasEnded());
    EXPECT_TRUE(IsWindowVisible(process->Window()));
    // And it still works: a folder typed now is checked and set up.
    process->Type(kTxtUpdateFolder, TypedTarget());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdSetup);
    EXPECT_EQ(process->ExpectMessageBox().text, kSetupSucceeded);
    EXPECT_EQ(process->WaitForExit(), 0);
}

// During a copy: the window and its run stay visible, and the run's message comes.
TEST_P(LargeMessageTest, ARunStaysVisibleAndSaysHowItEnded) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder target(*slow);
    auto process = StartWindow();
    program_.Write(kInstallerName, std::string(16 << 20, 'K'));
    process->Type(kTxtUpdateFolder, target.Path());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdSetup);
    const HWND progress = process->WaitForProgressWindow();
    ASSERT_NE(progress, nullptr);
    SendLargeCopyData(process->Window(), GetParam());
    SendLargeCopyData(progress, GetParam());
    EXPECT_TRUE(IsWindowVisible(process->Window()));
    EXPECT_EQ(process->ExpectMessageBox().text, kSetupSucceeded);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), target.Path());
}

INSTANTIATE_TEST_SUITE_P(Megabytes, LargeMessageTest, ::testing::Values(1, 2, 8, 64),
                         [](const ::testing::TestParamInfo<std::size_t>& each) {
                             return std::to_string(each.param) + "MB";
                         });

}  // namespace
}  // namespace tarnwick::e2e
