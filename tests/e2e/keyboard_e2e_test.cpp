// A window that is safe to use from the keyboard: the focus is always on a control, never
// moves on to another button by itself, and the window keeps its controls in view.
#include <cwctype>
#include <vector>

#include "app/win/control_ids.h"
#include "e2e/real_keys.h"
#include "e2e/scenario.h"
#include "e2e/tool_run.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

constexpr wchar_t kEarlierFolder[] = L"\\\\earlier\\share\\";
constexpr wchar_t kAllLetters[] = L"abcdefghijklmnopqrstuvwxyz";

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

    // The window as a second start leaves it: set-up and extract on, the control `focused`
    // had the focus when the window was minimised, and the second start has brought it back
    // to the front. Keys from here on are real keys, which reach the window in front.
    std::unique_ptr<TarnwickProcess> BroughtBackBySecondStart(int focused) {
        StoreSetting(L"LocalUpdateURL", kEarlierFolder);
        auto process = StartWindow();
        process->Type(kTxtUpdateFolder, TypedTarget());
        EXPECT_TRUE(process->WaitForSetUpAndExtract(true, true));
        TabTo(*process, focused);
        ShowWindow(process->Window(), SW_MINIMIZE);
        EXPECT_TRUE(Eventually([&] { return IsIconic(process->Window()) != FALSE; }));
        auto second = Start(Arguments());
        EXPECT_EQ(second->WaitForExit(), 0);
        EXPECT_TRUE(Eventually([&] { return GetForegroundWindow() == process->Window(); }));
        EXPECT_FALSE(IsIconic(process->Window()));
        EXPECT_TRUE(Eventually([&] { return process->Focus() == process->Control(focused); }))
            << "the control that had the focus has it again";
        return process;
    }

    static std::wstring Upper(std::wstring text) {
        for (wchar_t& each : text) each = static_cast<wchar_t>(towupper(each));
        return text;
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

class StrayLettersTest : public KeyboardTest, public ::testing::WithParamInterface<int> {};

// Letters without Alt press no button, wherever the focus is: in the field they type, on a
// button they do nothing. Tab after them shows that they have all been taken.
TEST_P(StrayLettersTest, NoLetterWithoutAltRunsACommand) {
    const int focused = GetParam();
    auto process = BroughtBackBySecondStart(focused);
    const std::wstring before = process->Text(kTxtUpdateFolder);
    StrikeLetters(kAllLetters);
    StrikeKey(VK_TAB);
    EXPECT_TRUE(Eventually([&] { return process->Focus() != process->Control(focused); }))
        << "Tab moved the focus on";
    EXPECT_TRUE(IsChild(process->Window(), process->Focus())) << "a control has the focus";
    EXPECT_FALSE(process->HasEnded());
    EXPECT_FALSE(process->ShowsMessageBox());
    // In the field the letters were typed where the caret stood; elsewhere nothing was.
    const std::wstring shown = Upper(process->Text(kTxtUpdateFolder));
    if (focused == kTxtUpdateFolder) {
        EXPECT_NE(shown.find(Upper(kAllLetters)), std::wstring::npos) << Utf8(shown);
    } else {
        EXPECT_EQ(shown, Upper(before));
    }
    EXPECT_EQ(Setting(L"LocalUpdateURL"), kEarlierFolder);
    EXPECT_EQ(target_.Listing(), L"");
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Focus, StrayLettersTest,
                         ::testing::Values(kTxtUpdateFolder, kCmdSetup, kCmdCancel, kCmdBrowse),
                         [](const ::testing::TestParamInfo<int>& each) {
                             switch (each.param) {
                                 case kTxtUpdateFolder:
                                     return std::string("InTheField");
                                 case kCmdSetup:
                                     return std::string("OnSetUp");
                                 case kCmdCancel:
                                     return std::string("OnCancel");
                                 default:
                                     return std::string("OnBrowse");
                             }
                         });

struct AccessKeyCase {
    const char* name;
    wchar_t letter;
    const wchar_t* message;
    const wchar_t* stored;  // LocalUpdateURL afterwards; null for the scenario's target
};

const AccessKeyCase kAccessKeys[] = {
    {"SetUp", L'f', L"Der (lokale) Update-Server wurde erfolgreich festgelegt!", nullptr},
    {"Reset", L'z', L"Der (lokale) Update-Server wurde zurückgesetzt!", L""},
    {"Extract", L'x', L"Die Installationsdatei für die Aktualisierung wurde extrahiert!",
     kEarlierFolder},
};

class AccessKeyTest : public KeyboardTest, public ::testing::WithParamInterface<AccessKeyCase> {};

// Alt with a button's letter presses it, after a second start as at any time.
TEST_P(AccessKeyTest, AltWithTheLetterPressesTheButton) {
    const AccessKeyCase& each = GetParam();
    auto process = BroughtBackBySecondStart(kTxtUpdateFolder);
    StrikeAltLetter(each.letter);
    EXPECT_EQ(process->ExpectMessageBox().text, each.message);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), each.stored != nullptr ? each.stored : target_.Path());
}

INSTANTIATE_TEST_SUITE_P(Letters, AccessKeyTest, ::testing::ValuesIn(kAccessKeys),
                         [](const auto& each) { return std::string(each.param.name); });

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
    // The example folders stand on a line of their own, where the tooltip's wrap cannot
    // break one of them in two.
    EXPECT_TRUE(process->VisibleTooltipText().ends_with(
        L"zum Beispiel\r\n\\\\Server\\Freigabe\\Updates oder D:\\Updates"))
        << Utf8(process->VisibleTooltipText());
    TabTo(*process, kCmdBrowse);
    EXPECT_TRUE(Eventually([&] { return process->VisibleTooltip() == nullptr; }))
        << "the field has lost the focus";
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

// The balloon goes with the window: hidden while it is minimised, and beside the field but
// within the screen while the window stands partly off the screen's left edge.
TEST_F(KeyboardTest, TheBalloonStaysWithTheWindowAndOnTheScreen) {
    auto process = StartWindow();
    ASSERT_TRUE(Eventually([&] { return process->Focus() == process->Control(kTxtUpdateFolder); }));
    process->Type(kTxtUpdateFolder, TypedTarget() + L"\\missing");
    ASSERT_TRUE(Eventually([&] { return process->VisibleTooltip() != nullptr; }));

    ShowWindow(process->Window(), SW_MINIMIZE);
    EXPECT_TRUE(Eventually([&] { return process->VisibleTooltip() == nullptr; }))
        << "hidden with the window";
    ShowWindow(process->Window(), SW_RESTORE);
    EXPECT_TRUE(Eventually([&] { return process->VisibleTooltip() != nullptr; }))
        << "back with the window";

    RECT window{};
    GetWindowRect(process->Window(), &window);
    SetWindowPos(process->Window(), nullptr, -300, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT field{};
    RECT tip{};
    EXPECT_TRUE(Eventually([&] {
        GetWindowRect(process->Control(kTxtUpdateFolder), &field);
        GetWindowRect(process->VisibleTooltip(), &tip);
        return field.left < 0 && tip.left >= 0;
    })) << "the balloon at "
        << tip.left << ", the field at " << field.left;
    EXPECT_LT(tip.left, field.right) << "beside the field";
    EXPECT_LE(tip.right, GetSystemMetrics(SM_CXSCREEN)) << "within the screen";
    EXPECT_GE(tip.top, field.bottom - 1) << "under the field";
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

// An ordinary sizable window with minimise, maximise and close buttons; resized or maximised,
// it moves and resizes none of its controls.
TEST_F(KeyboardTest, MaximisingLeavesTheControlsWhereTheyAre) {
    auto process = StartWindow();
    const LONG_PTR style = GetWindowLongPtrW(process->Window(), GWL_STYLE);
    for (const LONG_PTR wanted : {WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_SYSMENU}) {
        EXPECT_EQ(style & wanted, wanted) << std::hex << wanted;
    }
    const auto controlBoxes = [&] {
        std::vector<RECT> boxes;
        for (const int id : {kTxtUpdateFolder, kCmdBrowse, kCmdSetup, kCmdReset, kCmdCopy,
                             kCmdCancel, kFraUpdateServer, kLblInfo0 + 3}) {
            RECT box{};
            GetWindowRect(process->Control(id), &box);
            MapWindowPoints(nullptr, process->Window(), reinterpret_cast<POINT*>(&box), 2);
            boxes.push_back(box);
        }
        return boxes;
    };
    const std::vector<RECT> before = controlBoxes();
    RECT normal{};
    GetWindowRect(process->Window(), &normal);
    DWORD_PTR ignored = 0;
    ASSERT_NE(SendMessageTimeoutW(process->Window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0,
                                  SMTO_ABORTIFHUNG, 10000, &ignored),
              0);
    EXPECT_TRUE(Eventually([&] { return IsZoomed(process->Window()) != FALSE; }));
    RECT maximised{};
    GetWindowRect(process->Window(), &maximised);
    EXPECT_GT(maximised.right - maximised.left, normal.right - normal.left);
    const std::vector<RECT> after = controlBoxes();
    for (std::size_t each = 0; each < before.size(); ++each) {
        EXPECT_TRUE(EqualRect(&before[each], &after[each])) << "control " << each;
    }
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

}  // namespace
}  // namespace tarnwick::e2e
