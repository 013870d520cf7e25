// A window that is safe to use from the keyboard: the focus is always on a control, never
// moves on to another button by itself, and the window keeps its controls in view.
#include "app/win/control_ids.h"
#include "e2e/scenario.h"
#include "e2e/tool_run.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

class KeyboardTest : public Scenario {};

// After a message that leaves the window open the folder field has the focus, so that a bare
// letter types into it instead of pressing the button with that access key.
TEST_F(KeyboardTest, AfterAMessageABareLetterTypesIntoTheField) {
    StoreSetting(L"LocalUpdateURL", L"\\\\earlier\\share\\");
    auto process = StartWindow(kConfigWithoutEntry);
    process->Type(kTxtUpdateFolder, TypedTarget());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdSetup);
    EXPECT_EQ(process->ExpectMessageBox().text,
              std::wstring(kNoInstallerReason) + L" (Kopieren der Update-Datei).");
    EXPECT_TRUE(Eventually([&] { return process->Focus() == process->Control(kTxtUpdateFolder); }));
    process->PressKey('Z');
    EXPECT_TRUE(Eventually([&] {
        const std::wstring text = process->Text(kTxtUpdateFolder);
        return text.size() == TypedTarget().size() + 1 &&
               (text.find(L'z') != std::wstring::npos || text.find(L'Z') != std::wstring::npos);
    })) << Utf8(process->Text(kTxtUpdateFolder));
    EXPECT_FALSE(process->HasEnded()) << "\"z\" did not reset the server";
    EXPECT_EQ(Setting(L"LocalUpdateURL"), L"\\\\earlier\\share\\");
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

// A focused button that turns off hands the focus to the folder field, not to the next
// button, where a following Space would press "Server zurücksetzen".
TEST_F(KeyboardTest, AFocusedButtonThatTurnsOffHandsTheFocusToTheField) {
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, TypedTarget());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    // Tab, as a person would, until "Server festlegen" has the focus.
    for (int tab = 0; tab < 8 && process->Focus() != process->Control(kCmdSetup); ++tab) {
        const HWND before = process->Focus();
        process->PressKey(VK_TAB);
        Eventually([&] { return process->Focus() != before; });
    }
    ASSERT_EQ(process->Focus(), process->Control(kCmdSetup));
    process->Type(kTxtUpdateFolder, TypedTarget() + L"\\missing");
    EXPECT_TRUE(process->WaitForEnabled(kCmdSetup, false));
    EXPECT_EQ(process->Focus(), process->Control(kTxtUpdateFolder));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

TEST_F(KeyboardTest, TheWindowCannotBeMadeSmallerThanItsControls) {
    auto process = StartWindow();
    RECT before{};
    GetWindowRect(process->Window(), &before);
    SetWindowPos(process->Window(), nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);
    RECT after{};
    EXPECT_TRUE(Eventually([&] {
        GetWindowRect(process->Window(), &after);
        return after.right - after.left >= before.right - before.left;
    }));
    EXPECT_GE(after.bottom - after.top, before.bottom - before.top);
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

}  // namespace
}  // namespace tarnwick::e2e
