/*
 * Runs the program as a separate process and checks how it starts, from its arguments and
 * installation record to its first window. Each test prepares the registry or configuration,
 * starts the process, then reads message boxes or controls from outside and waits for the exit
 * code. Starts that are refused must show a critical box, exit with 1 and open no window. Starts
 * that succeed must open the window and exit with 0, however the window is closed.
 */
#include "app/win/control_ids.h"
#include "e2e/scenario.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

// Compared whole with the box's text, so the space before the first line break and each CR LF pair
// count.
constexpr wchar_t kUsage[] =
    L"Bitte verwenden Sie die folgende Syntax für den Programm-Aufruf: \r\n\r\n"
    L"  \"Tarnwick <Hersteller> <Anwendung> <DefaultUpdateURL> <UpdateConfigFile>\"";
constexpr wchar_t kNotInstalled[] =
    L"Anwendung nicht oder nicht vollständig installiert (Installationsfehler).";

class StartUpTest : public Scenario {};

// An argument counts as missing when it is absent or empty: the cases are no arguments at all,
// three of the four, and four with an empty application name. The installation record is stored
// first, so that its absence cannot be what ends the run.
TEST_F(StartUpTest, MissingArgumentsShowTheUsageAndNoWindow) {
    Install(L"1");
    for (const std::wstring& arguments :
         {std::wstring(), maker_ + L" App http://u/", maker_ + L" \"\" http://u/ u.ini"}) {
        auto process = Start(arguments);
        const MessageBoxContent box = process->ExpectMessageBox();
        EXPECT_EQ(box.text, kUsage);
        EXPECT_EQ(box.title, kDefaultTitle);
        EXPECT_EQ(box.icon, BoxIcon::kCritical);
        EXPECT_EQ(process->WaitForExit(), 1);
        EXPECT_EQ(process->WaitForWindow(), nullptr);
    }
}

// Text and number records both pass, and -1 and 2 pass as well as 1. The last case stores its
// record through the 32-bit registry view alone.
TEST_F(StartUpTest, InstallationRecordsThatPass) {
    struct Record {
        const char* name;
        std::function<void()> store;
    };
    for (const Record& record :
         {Record{"text 1", [this] { Install(L"1"); }},
          Record{"number 1", [this] { InstallNumber(1); }},
          Record{"text -1", [this] { Install(L"-1"); }},
          Record{"only in the 32-bit view", [this] { Install(L"2", KEY_WOW64_32KEY); }}}) {
        record.store();
        auto process = Start(Arguments());
        EXPECT_NE(process->WaitForWindow(), nullptr) << record.name;
        process->ClickCloseBox();
        EXPECT_EQ(process->WaitForExit(), 0) << record.name;
        // Each round must start without a record; one left in place could let the next case pass
        // for the wrong reason.
        RemoveRegistryKeys();
    }
}

TEST_F(StartUpTest, ApplicationNotInstalledEndsWithItsMessage) {
    struct Record {
        const char* name;
        std::function<void()> store;
    };
    // Zero in either type and text that is no number end exactly as a missing record does.
    for (const Record& record :
         {Record{"no record", [] {}}, Record{"text 0", [this] { Install(L"0"); }},
          Record{"number 0", [this] { InstallNumber(0); }},
          Record{"text", [this] { Install(L"ja"); }}}) {
        record.store();
        auto process = Start(Arguments());
        const MessageBoxContent box = process->ExpectMessageBox();
        EXPECT_EQ(box.text, kNotInstalled) << record.name;
        // This box carries the window's caption, whereas the usage box carries kDefaultTitle.
        EXPECT_EQ(box.title, kWindowCaption) << record.name;
        EXPECT_EQ(box.icon, BoxIcon::kCritical) << record.name;
        EXPECT_EQ(process->WaitForExit(), 1) << record.name;
        EXPECT_EQ(process->WaitForWindow(), nullptr) << record.name;
        RemoveRegistryKeys();
    }
}

TEST_F(StartUpTest, WindowShowsItsCaptionsAndTheStoredFolder) {
    // Stored before the start, because the window is expected to show it as soon as it opens.
    // Names under .invalid are reserved and never resolve, so the folder cannot exist on any
    // network.
    StoreSetting(L"LocalUpdateURL", L"\\\\nowhere.invalid\\Updates\\");
    auto process = StartWindow();
    // Texts are compared raw, so the ampersand before a button's Alt letter is part of them. The
    // four info labels have consecutive ids from kLblInfo0.
    const struct {
        int id;
        const wchar_t* text;
    } captions[] = {
        {kFraUpdateServer, L"Update Server einrichten"},
        {kLblUpdateFolder, L"Pfadname:"},
        {kTxtUpdateFolder, L"\\\\nowhere.invalid\\Updates\\"},
        {kCmdBrowse, L"..."},
        {kLblInfo0,
         L"Geben Sie bitte einen Pfad zu einem Verzeichnis auf einem Server in Ihrem "
         L"lokalen Netzwerk (LAN) ein."},
        {kLblInfo0 + 1,
         L"Die aktuellen Updates werden dann aus diesem Verzeichnis kopiert und installiert."},
        {kLblInfo0 + 2,
         L"Mit 'Server zurücksetzen' können Sie die Standardeinstellung "
         L"(Aktualisierung über das Internet) reaktivieren."},
        {kLblInfo0 + 3,
         L"Benutzen Sie die Schaltfläche 'Update extrahieren', um das "
         L"Installationsprogramm (DemoSetup.exe) in das angegebene Verzeichnis zu "
         L"kopieren und die Aktualisierung der Arbeitsplätze manuell vorzunehmen."},
        {kCmdSetup, L"Server &festlegen"},
        {kCmdReset, L"Server &zurücksetzen"},
        {kCmdCopy, L"Update e&xtrahieren"},
        {kCmdCancel, L"Abbrechen"},
    };
    wchar_t caption[64] = {};
    GetWindowTextW(process->Window(), caption, 64);
    EXPECT_STREQ(caption, kWindowCaption);
    for (const auto& control : captions) {
        EXPECT_EQ(process->Text(control.id), control.text) << "control " << control.id;
    }
    EXPECT_FALSE(process->IsEnabled(kCmdSetup)) << "the stored folder does not exist";
    // Waits for the disabled state instead of reading it once, unlike the neighbouring checks.
    EXPECT_TRUE(process->WaitForEnabled(kCmdCopy, false));
    EXPECT_TRUE(process->IsEnabled(kCmdReset));
    EXPECT_TRUE(process->IsEnabled(kCmdCancel));
    EXPECT_TRUE(process->IsEnabled(kCmdBrowse));
    // An ordinary sizable border with minimise and maximise boxes; the layout stays fixed.
    const LONG_PTR style = GetWindowLongPtrW(process->Window(), GWL_STYLE);
    // Comparing with the full mask requires all three bits; a test for non-zero would pass with
    // just one.
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    process->ClickCloseBox();
    EXPECT_EQ(process->WaitForExit(), 0);
}

TEST_F(StartUpTest, WithoutStoredFolderTheFieldIsEmptyAndSetUpDisabled) {
    auto process = StartWindow(kConfigWithoutEntry);
    EXPECT_EQ(process->Text(kTxtUpdateFolder), L"");
    EXPECT_FALSE(process->IsEnabled(kCmdSetup));
    // Without the entry the label keeps the literal placeholder where the test above finds
    // DemoSetup.exe.
    EXPECT_NE(process->Text(kLblInfo0 + 3).find(L"(<UPDATE_EXE>)"), std::wstring::npos);
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

TEST_F(StartUpTest, EscapeClosesTheWindow) {
    auto process = StartWindow();
    process->PressKey(VK_ESCAPE);
    EXPECT_EQ(process->WaitForExit(), 0);
}

TEST_F(StartUpTest, EnterInTheFieldPressesNoButtonAndAltLetterPressesItsButton) {
    auto process = StartWindow();
    // Enter proves something about the field only once the field has the focus, so the test stops
    // here if it never gets it.
    ASSERT_TRUE(Eventually([&] { return process->Focus() == process->Control(kTxtUpdateFolder); }));
    process->PressKey(VK_RETURN);
    SetFocus(nullptr);
    // The letter comes from the caption "Server &zurücksetzen".
    process->PressAlt(L'z');
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, L"Der (lokale) Update-Server wurde zurückgesetzt!")
        << "Enter pressed nothing before, Alt+Z pressed the reset button";
    // Nothing closes the window here: after the reset message the program has to end by itself.
    EXPECT_EQ(process->WaitForExit(), 0);
}

}  // namespace
}  // namespace tarnwick::e2e
