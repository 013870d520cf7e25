/*
 * Drives the running window from outside and checks how the folder field, the folder picker and
 * the set-up and extract buttons depend on each other. A test starts the process, types or picks a
 * folder, and waits for the buttons, because a probe that runs on a timer judges the folder some
 * time after the text changes. Tests that answer the picker open it, press one of its buttons and
 * wait until its window is gone before they look at the field. Each test ends the window itself
 * and expects exit code 0.
 */
#include "app/win/control_ids.h"
#include "e2e/scenario.h"
#include "e2e/tool_run.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

// The folder picker's own controls.
constexpr int kPickerFileName = 1152;
constexpr int kPickerOpen = IDOK;
constexpr int kPickerCancel = IDCANCEL;

class FolderTest : public Scenario {
  protected:
    // Opens the picker and returns it once it is shown.
    HWND OpenPicker(TarnwickProcess& process) {
        process.Click(kCmdBrowse);
        HWND picker = process.WaitForMessageBox();
        // ASSERT_NE cannot be used in a function that returns a value, so a failure is only
        // recorded here and null is returned. Callers must assert on the handle before they use
        // it.
        EXPECT_NE(picker, nullptr) << "the folder picker did not open";
        return picker;
    }

    static void Press(HWND picker, int button) {
        // The click is posted, not sent, so the call returns before the picker has handled it.
        // Wait with Closed before checking what the picker left behind.
        PostMessageW(GetDlgItem(picker, button), BM_CLICK, 0, 0);
    }

    static bool Closed(HWND picker) {
        return Eventually([picker] { return !IsWindow(picker); });
    }
};

TEST_F(FolderTest, EmptyFieldDisablesSetUpAndExtract) {
    auto process = StartWindow();
    EXPECT_TRUE(process->WaitForSetUpAndExtract(false, false)) << "the first tick disables extract";
    EXPECT_TRUE(process->IsEnabled(kCmdReset));
    EXPECT_TRUE(process->IsEnabled(kCmdBrowse));
    EXPECT_TRUE(process->IsEnabled(kCmdCancel));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

TEST_F(FolderTest, ButtonsFollowTheFolderTickByTick) {
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, TypedTarget());
    EXPECT_TRUE(process->WaitForSetUpAndExtract(true, true));

    // The same process is taken from a usable folder to a missing one and back, which shows that
    // the buttons are switched off again and not just enabled once.
    process->Type(kTxtUpdateFolder, TypedTarget() + L"\\missing");
    EXPECT_TRUE(process->WaitForSetUpAndExtract(false, false));

    // Unlike TypedTarget(), this spelling ends with a backslash; both must pass the probe.
    process->Type(kTxtUpdateFolder, target_.Path());
    EXPECT_TRUE(process->WaitForSetUpAndExtract(true, true));
    process->ClickCloseBox();
    EXPECT_EQ(process->WaitForExit(), 0);
    // Read only after the process has ended, when no further tick can create a probe file.
    EXPECT_EQ(target_.Listing(), L"") << "no probe file is left behind";
}

TEST_F(FolderTest, WithoutInstallerEntryOnlySetUpIsEnabled) {
    auto process = StartWindow(kConfigWithoutEntry);
    process->Type(kTxtUpdateFolder, TypedTarget());
    // The folder itself passes, so set-up is enabled; extract also needs the installer entry that
    // this configuration lacks.
    EXPECT_TRUE(process->WaitForSetUpAndExtract(true, false));
    process->ClickCloseBox();
    EXPECT_EQ(process->WaitForExit(), 0);
}

TEST_F(FolderTest, ExistingDummyFileIsKept) {
    target_.Write(L"Dummy.txt", "not the probe's");
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, TypedTarget());
    // The enabled button proves that the probe has passed with Dummy.txt already in the folder.
    // Without this wait, the unchanged file would prove nothing.
    EXPECT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->ClickCloseBox();
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target_.Listing(), L"Dummy.txt");
    EXPECT_EQ(target_.Read(L"Dummy.txt"), "not the probe's");
}

TEST_F(FolderTest, CancelledPickerKeepsTheFieldAndFocusesIt) {
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, L"X:\\kept");
    HWND picker = OpenPicker(*process);
    ASSERT_NE(picker, nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(picker, title, 64);
    EXPECT_STREQ(title, kWindowCaption);
    // The picker must be owned by the main window, which keeps it in front of that window.
    EXPECT_EQ(GetWindow(picker, GW_OWNER), process->Window());
    Press(picker, kPickerCancel);
    ASSERT_TRUE(Closed(picker));
    EXPECT_EQ(process->Text(kTxtUpdateFolder), L"X:\\kept");
    // Focus is polled because the window may set it only after the picker's own window has gone.
    EXPECT_TRUE(Eventually([&] { return process->Focus() == process->Control(kTxtUpdateFolder); }));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

// Closing the window while the picker is open is a normal end, as it is while a message box
// is open.
TEST_F(FolderTest, ClosingTheWindowWhileThePickerIsOpenEndsNormally) {
    auto process = StartWindow();
    HWND picker = OpenPicker(*process);
    ASSERT_NE(picker, nullptr);
    // The task bar's "Close window" asks so while the window is disabled by the picker.
    PostMessageW(process->Window(), WM_CLOSE, 0, 0);
    // Nothing presses a button in the picker, so the close request alone has to end both the
    // picker and the process.
    EXPECT_EQ(process->WaitForExit(), 0);
}

TEST_F(FolderTest, PickedFolderGoesIntoTheFieldAndToTheButtons) {
    auto process = StartWindow();
    HWND picker = OpenPicker(*process);
    ASSERT_NE(picker, nullptr);
    // WM_SETTEXT is sent, so the name is in place before Open is pressed and the temporary string
    // outlives the call. Windows copies the text of this message into the other process, so a
    // pointer from the test is valid here.
    SendMessageW(GetDlgItem(picker, kPickerFileName), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(TypedTarget().c_str()));
    Press(picker, kPickerOpen);
    ASSERT_TRUE(Closed(picker));
    // The handler fills the field once the picker has returned, a moment after it closed.
    EXPECT_TRUE(Eventually([&] { return process->Text(kTxtUpdateFolder) == TypedTarget(); }))
        << Utf8(process->Text(kTxtUpdateFolder));
    EXPECT_TRUE(Eventually([&] { return process->Focus() == process->Control(kTxtUpdateFolder); }));
    // A picked folder has to pass the same probe as a typed one before set-up is enabled.
    EXPECT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

}  // namespace
}  // namespace tarnwick::e2e
