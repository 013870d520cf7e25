// A window that is safe to use from the keyboard: the focus is always on a control, never
// moves on to another button by itself, and the window keeps its controls in view.
#include "app/win/control_ids.h"
#include "e2e/scenario.h"
#include "e2e/tool_run.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

class KeyboardTest : public Scenario {
  protected:
    // Presses Tab, as a person would, until the control `id` has the focus.
    static void TabTo(const TarnwickProcess& process, int id) {
        for (int tab = 0; tab < 8 && process.Focus() != process.Control(id); ++tab) {
            const HWND before = process.Focus();
            process.PressKey(VK_TAB);
            Eventually([&] { return process.Focus() != before; });
        }
        ASSERT_EQ(process.Focus(), process.Control(id));
    }
};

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
    TabTo(*process, kCmdSetup);
    process->Type(kTxtUpdateFolder, TypedTarget() + L"\\missing");
    EXPECT_TRUE(process->WaitForEnabled(kCmdSetup, false));
    EXPECT_EQ(process->Focus(), process->Control(kTxtUpdateFolder));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

// The probe's reason shows without the mouse too: under the field while the field has the
// keyboard focus and set-up is off. A folder that passes, or Tab to another control, hides it.
TEST_F(KeyboardTest, TheProbesReasonShowsUnderTheFocusedField) {
    auto process = StartWindow();
    ASSERT_TRUE(Eventually([&] { return process->Focus() == process->Control(kTxtUpdateFolder); }));
    process->Type(kTxtUpdateFolder, TypedTarget() + L"\\missing");
    EXPECT_TRUE(Eventually([&] {
        return process->VisibleTooltipText() == Reason(ERROR_PATH_NOT_FOUND);
    })) << Utf8(process->VisibleTooltipText());
    EXPECT_FALSE(process->IsEnabled(kCmdSetup));
    RECT field{};
    RECT tip{};
    GetWindowRect(process->Control(kTxtUpdateFolder), &field);
    GetWindowRect(process->VisibleTooltip(), &tip);
    EXPECT_GE(tip.top, field.bottom - 1) << "under the field, leaving the text in view";

    process->Type(kTxtUpdateFolder, TypedTarget());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    EXPECT_TRUE(Eventually([&] { return process->VisibleTooltip() == nullptr; }));

    // A relative name: the reason says that a full path is needed.
    process->Type(kTxtUpdateFolder, L"Updates");
    EXPECT_TRUE(Eventually([&] {
        return process->VisibleTooltipText().find(L"ist kein vollständiger Pfad") !=
               std::wstring::npos;
    })) << Utf8(process->VisibleTooltipText());
    TabTo(*process, kCmdBrowse);
    EXPECT_TRUE(Eventually([&] { return process->VisibleTooltip() == nullptr; }))
        << "the field has lost the focus";
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

struct EnterCase {
    const char* name;
    int button;
    const wchar_t* message;  // the message the button's command shows; null for none
    bool closes;             // the window closes afterwards
};

const EnterCase kEnterCases[] = {
    {"SetUp", kCmdSetup, L"Der (lokale) Update-Server wurde erfolgreich festgelegt!", true},
    {"Reset", kCmdReset, L"Der (lokale) Update-Server wurde zurückgesetzt!", true},
    {"Extract", kCmdCopy, L"Die Installationsdatei für die Aktualisierung wurde extrahiert!", true},
    {"Cancel", kCmdCancel, nullptr, true},
    {"Browse", kCmdBrowse, nullptr, false},
};

class EnterTest : public KeyboardTest, public ::testing::WithParamInterface<EnterCase> {};

// Enter presses the focused button, as in a dialog: its command runs once.
TEST_P(EnterTest, EnterPressesTheFocusedButton) {
    const EnterCase& each = GetParam();
    StoreSetting(L"LocalUpdateURL", L"\\\\earlier\\share\\");
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, TypedTarget());
    ASSERT_TRUE(process->WaitForSetUpAndExtract(true, true));
    TabTo(*process, each.button);
    process->PressKey(VK_RETURN);
    if (each.message != nullptr) {
        EXPECT_EQ(process->ExpectMessageBox().text, each.message);
    }
    if (each.closes) {
        EXPECT_EQ(process->WaitForExit(), 0);
    } else {
        // The folder picker: its cancel leaves the window open.
        const HWND picker = process->WaitForMessageBox();
        ASSERT_NE(picker, nullptr) << "Enter opened the folder picker";
        EXPECT_EQ(GetWindow(picker, GW_OWNER), process->Window());
        PostMessageW(GetDlgItem(picker, IDCANCEL), BM_CLICK, 0, 0);
        EXPECT_TRUE(Eventually([picker] { return !IsWindow(picker); }));
        EXPECT_FALSE(process->HasEnded());
        process->Click(kCmdCancel);
        EXPECT_EQ(process->WaitForExit(), 0);
    }
    const std::wstring stored = each.button == kCmdSetup   ? target_.Path()
                                : each.button == kCmdReset ? L""
                                                           : L"\\\\earlier\\share\\";
    EXPECT_EQ(Setting(L"LocalUpdateURL"), stored);
    const bool extracted = each.button == kCmdSetup || each.button == kCmdCopy;
    EXPECT_EQ(target_.Listing().find(kInstallerName) != std::wstring::npos, extracted)
        << Utf8(target_.Listing());
}

INSTANTIATE_TEST_SUITE_P(Buttons, EnterTest, ::testing::ValuesIn(kEnterCases),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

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

// The layout is fixed: maximising would leave the controls in the top-left corner of a
// window as large as the screen.
TEST_F(KeyboardTest, MaximisingLeavesTheWindowAsItIs) {
    auto process = StartWindow();
    RECT before{};
    GetWindowRect(process->Window(), &before);
    DWORD_PTR ignored = 0;
    ASSERT_NE(SendMessageTimeoutW(process->Window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0,
                                  SMTO_ABORTIFHUNG, 10000, &ignored),
              0);
    EXPECT_FALSE(IsZoomed(process->Window()));
    RECT after{};
    GetWindowRect(process->Window(), &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    // A start "maximised" from a shortcut keeps the window's size. Shown from here the
    // request reaches the window's thread before ShowWindow returns; whether Wine then counts
    // the window as zoomed depends on its X server's answer, so only the size is judged.
    ShowWindow(process->Window(), SW_MAXIMIZE);
    GetWindowRect(process->Window(), &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

}  // namespace
}  // namespace tarnwick::e2e
