/*
 * Drives the form's logic without a window: a FakeView stands in for the controls, and
 * FakeInstallation supplies the program and target folders, the installation record, the settings
 * and the call log. A test prepares the fakes, creates the form through Form or Loaded, calls the
 * event handlers as the window would, and then looks at the view, the store and the target folder.
 * Form_Load has to come first. After it, a change of the field switches set-up and copy off, a
 * timer tick probes the new text, and those two handlers act only on a folder that passed the
 * probe.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/quorvane_form.h"
#include "platform/utf8.h"
#include "server/target_folder.h"
#include "support/case_name.h"
#include "support/fake_installation.h"

namespace tarnwick {
namespace {

using testing::CallLog;
using testing::FakeView;

// The inner quotes keep Big Tool together, so this line yields four arguments: Acme, Big Tool, the
// URL and update.ini.
constexpr wchar_t kArguments[] = L"Acme \"Big Tool\" http://upd.example.invalid/ update.ini";
constexpr wchar_t kUsage[] =
    L"Bitte verwenden Sie die folgende Syntax für den Programm-Aufruf: \r\n\r\n"
    L"  \"Tarnwick <Hersteller> <Anwendung> <DefaultUpdateURL> <UpdateConfigFile>\"";
constexpr wchar_t kInfo3[] = L"Installationsprogramm (<UPDATE_EXE>) kopieren";

// The window's logic on an installation of fakes.
class FormTest : public ::testing::Test, protected testing::FakeInstallation {
  protected:
    // The form replaces the <UPDATE_EXE> placeholder in this caption once it knows the installer's
    // name, so the caption must be there before Form_Load.
    FormTest() { view_.info[3] = kInfo3; }

    frmQuorvane& Form(const std::wstring& arguments = kArguments) {
        // A second call replaces the form, so a reference from an earlier call must not be used
        // any more. The view and the fakes stay, with whatever the earlier form left in them.
        form_ = std::make_unique<frmQuorvane>(view_, arguments, MakeServices());
        return *form_;
    }

    // The form after a start-up that showed the window. A start-up that ended the process
    // instead stops the test at once, as the window would not exist.
    frmQuorvane& Loaded() {
        frmQuorvane& form = Form();
        if (form.Form_Load() != LoadOutcome::kShowWindow) {
            // ASSERT_ macros need a function that returns void, which this one does not;
            // GoogleTest reports the exception as a failure of the test.
            throw std::runtime_error("the start-up did not show the window");
        }
        return form;
    }

    // Types `folder` into the field and lets a tick probe it.
    void TypeAndTick(frmQuorvane& form, const std::wstring& folder) {
        // The field is set without its change event, so a test that needs the event calls
        // txtUpdateFolder_Change itself.
        view_.folder = folder;
        form.tmrHelp_Timer();
    }

    FakeView view_;
    std::unique_ptr<frmQuorvane> form_;
};

TEST_F(FormTest, StartUpReadsArgumentsRecordAndSettingsInOrder) {
    settings[L"Settings\\LocalUpdateURL"] = target.Path();
    program.Write(L"update.ini", "ServerFileName=\"setup.exe\"\r\n");
    frmQuorvane& form = Form();
    ASSERT_EQ(form.Form_Load(), LoadOutcome::kShowWindow);
    // The whole log is compared, so an extra call or another order fails. The stored folder is
    // read last, after the installation record and the attachment have been accepted.
    EXPECT_EQ(log, (CallLog{L"ReadValue 2147483650 Software\\Acme\\Big Tool General Installed",
                            L"Attach Acme Big Tool", L"ReadSetting Settings LocalUpdateURL"}));
    EXPECT_EQ(form.State().Hersteller, L"Acme");
    EXPECT_EQ(form.State().Anwendung, L"Big Tool");
    EXPECT_EQ(form.State().DefaultUpdateURL, L"http://upd.example.invalid/");
    EXPECT_EQ(form.State().UpdateConfigFile, L"update.ini");
    EXPECT_EQ(view_.folder, target.Path()) << "the stored folder, unchanged";
    EXPECT_EQ(view_.info[3], L"Installationsprogramm (setup.exe) kopieren");
    EXPECT_TRUE(form.State().InstallerKnown);
    EXPECT_TRUE(form.State().FolderWritable);
    EXPECT_EQ(view_.enabled, (std::map<Button, bool>{{Button::kSetup, true}}))
        << "the start-up sets only the set-up button";
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_EQ(target.Listing(), L"") << "no probe file left behind";
}

TEST_F(FormTest, StartUpWithoutStoredFolderDisablesSetUp) {
    frmQuorvane& form = Form();
    ASSERT_EQ(form.Form_Load(), LoadOutcome::kShowWindow);
    EXPECT_EQ(view_.folder, L"");
    // An empty field becomes a lone backslash in the state, while the field itself stays empty.
    // That value must not count as a writable folder, so set-up is disabled.
    EXPECT_EQ(form.State().UpdateFolder, L"\\");
    EXPECT_EQ(view_.enabled, (std::map<Button, bool>{{Button::kSetup, false}}));
    EXPECT_FALSE(form.State().InstallerKnown) << "no configuration file";
    EXPECT_EQ(view_.info[3], kInfo3);
}

struct ExitCase {
    const char* name;
    const wchar_t* arguments;
    std::optional<std::wstring> installed;
    bool attachable;
    const wchar_t* message;
    const wchar_t* title;
    std::size_t calls;  // how many component calls happened before the exit
};

class StartUpExitTest : public FormTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(StartUpExitTest, ShowsItsMessageAndEndsBeforeTheNextStep) {
    installed = GetParam().installed;
    attachable = GetParam().attachable;
    frmQuorvane& form = Form(GetParam().arguments);
    EXPECT_EQ(form.Form_Load(), LoadOutcome::kEndProcess);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text, GetParam().message);
    EXPECT_EQ(view_.messages[0].icon, MessageIcon::kCritical);
    EXPECT_EQ(view_.messages[0].title, GetParam().title);
    // Zero calls for bad arguments, one when the record was read and refused, two when attaching
    // was tried and failed: the count shows that no later step ran.
    EXPECT_EQ(log.size(), GetParam().calls);
    EXPECT_TRUE(view_.enabled.empty());
    EXPECT_EQ(view_.folder, L"");
}

constexpr wchar_t kNotInstalled[] =
    L"Anwendung nicht oder nicht vollständig installiert (Installationsfehler).";
constexpr wchar_t kNotAttached[] =
    L"Anwendung konnte nicht angemeldet werden (Installationsfehler).";

// The usage message has a title with one space, the installation errors one with two; titles are
// compared exactly, so the difference has to stay. EmptyQuotedArgument has four arguments, but an
// empty one is refused like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Exits, StartUpExitTest,
    ::testing::Values(
        ExitCase{"NoArguments", L"", L"1", true, kUsage, L"Updates konfigurieren", 0},
        ExitCase{"ThreeArguments", L"Acme Tool http://u/", L"1", true, kUsage,
                 L"Updates konfigurieren", 0},
        ExitCase{"EmptyQuotedArgument", L"Acme \"\" http://u/ u.ini", L"1", true, kUsage,
                 L"Updates konfigurieren", 0},
        ExitCase{"RecordMissing", kArguments, std::nullopt, true, kNotInstalled,
                 L"Updates  konfigurieren", 1},
        ExitCase{"RecordZero", kArguments, L"0", true, kNotInstalled, L"Updates  konfigurieren", 1},
        ExitCase{"RecordText", kArguments, L"yes", true, kNotInstalled, L"Updates  konfigurieren",
                 1},
        ExitCase{"RecordEmpty", kArguments, L"", true, kNotInstalled, L"Updates  konfigurieren", 1},
        ExitCase{"NotAttached", kArguments, L"1", false, kNotAttached, L"Updates  konfigurieren",
                 2}),
    testing::CaseName());

TEST_F(FormTest, InstalledRecordsThatPass) {
    // Seen with the refused values 0, yes and the empty text, a record passes when it starts with
    // a number other than zero: 7abc counts through its 7, and &H1F is Visual Basic's hexadecimal
    // notation for 31.
    for (const wchar_t* value : {L"1", L"2", L"-1", L"7abc", L"&H1F"}) {
        installed = value;
        log.clear();
        EXPECT_EQ(Form().Form_Load(), LoadOutcome::kShowWindow) << value;
    }
}

TEST_F(FormTest, TimerFollowsTheFieldAndEnablesByTheRule) {
    program.Write(L"update.ini", "ServerFileName=setup.exe\r\n");
    frmQuorvane& form = Loaded();
    struct Step {
        std::wstring field;
        bool writable;
    };
    // The steps go from writable to not writable and back, so the buttons must follow in both
    // directions. The last step drops the trailing backslash, which the form adds again. The
    // installer entry written above leaves the copy button dependent on the folder alone.
    for (const Step& step :
         {Step{target.Path(), true}, Step{L"", false}, Step{target.Path() + L"missing", false},
          Step{target.Path().substr(0, target.Path().size() - 1), true}}) {
        view_.folder = step.field;
        form.tmrHelp_Timer();
        EXPECT_EQ(view_.enabled[Button::kSetup], step.writable);
        EXPECT_EQ(view_.enabled[Button::kCopy], step.writable);
        EXPECT_EQ(form.State().UpdateFolder.back(), L'\\');
    }
    // Asked with count because operator[] would insert the button. An absent key means that the
    // form never set that button.
    EXPECT_EQ(view_.enabled.count(Button::kReset), 0u) << "never disabled";
    EXPECT_EQ(view_.enabled.count(Button::kCancel), 0u);
    EXPECT_EQ(view_.enabled.count(Button::kBrowse), 0u);
}

// When the probe fails, the field says why, until the text changes; a folder that passes, or
// an empty field, shows nothing.
TEST_F(FormTest, TheFieldNamesTheProbesReason) {
    frmQuorvane& form = Loaded();
    TypeAndTick(form, target.Path() + L"missing");
    EXPECT_EQ(view_.folderProblem, DescribeSystemError(win32_error::kPathNotFound));
    view_.folder = target.Path() + L"missing2";
    form.txtUpdateFolder_Change();
    EXPECT_EQ(view_.folderProblem, L"") << "the reason was the earlier text's";
    form.tmrHelp_Timer();
    EXPECT_EQ(view_.folderProblem, DescribeSystemError(win32_error::kPathNotFound));
    TypeAndTick(form, target.Path());
    EXPECT_EQ(view_.folderProblem, L"");
    TypeAndTick(form, target.Path() + L"missing");
    // The failed probe before this puts a reason there to be cleared; a single blank then counts
    // as an empty field, not as a bad folder.
    TypeAndTick(form, L" ");
    EXPECT_EQ(view_.folderProblem, L"");
}

// Set-up needs only a writable folder, whereas copying also needs the ServerFileName entry,
// because without it no file to copy is known.
TEST_F(FormTest, CopyStaysDisabledWithoutInstallerEntry) {
    program.Write(L"update.ini", "[Update]\r\n");
    frmQuorvane& form = Loaded();
    TypeAndTick(form, target.Path());
    EXPECT_TRUE(view_.enabled[Button::kSetup]);
    EXPECT_FALSE(view_.enabled[Button::kCopy]);
}

TEST_F(FormTest, SetUpUsesTheFolderOfTheLastTickAndClosesOnSuccess) {
    program.Write(L"update.ini", "u=http://upd.example.invalid/\r\nServerFileName=s.exe\r\n");
    program.Write(L"s.exe", "installer");
    frmQuorvane& form = Loaded();
    // The trailing backslash is left off here, but the stored setting below has it, so the handler
    // saves the normalized folder and not the field's text.
    TypeAndTick(form, target.Path().substr(0, target.Path().size() - 1));
    form.cmdSetup_Click();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text, L"Der (lokale) Update-Server wurde erfolgreich festgelegt!");
    EXPECT_EQ(view_.messages[0].title, L"Updates konfigurieren");
    EXPECT_TRUE(view_.closed);
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], target.Path());
    EXPECT_EQ(target.Listing(), L"s.exe update.ini");
}

// A network drive's folder is published under its share's name, which the field shows from
// then on; one whose share is unknown is refused at the click, before anything is written.
TEST_F(FormTest, ANetworkDrivesFolderIsPublishedUnderItsSharesName) {
    program.Write(L"update.ini", "u=http://upd.example.invalid/\r\nServerFileName=s.exe\r\n");
    program.Write(L"s.exe", "installer");
    target.MakeSubfolder(L"share");
    const std::wstring share = target.Path() + L"share\\";
    drives->kinds[target.Path()] = DriveKind::kNetwork;
    frmQuorvane& form = Loaded();
    TypeAndTick(form, target.Path());
    form.cmdSetup_Click();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text,
              L"Das Verzeichnis \"" + target.Path() +
                  L"\" liegt auf einem Netzlaufwerk, dessen Freigabe sich nicht ermitteln lässt. "
                  L"Andere Arbeitsplätze kennen diesen Laufwerksbuchstaben nicht. Bitte geben Sie "
                  L"das Verzeichnis in der Form \\\\Server\\Freigabe\\… an.");
    EXPECT_EQ(view_.messages[0].icon, MessageIcon::kCritical);
    EXPECT_FALSE(view_.closed);
    EXPECT_TRUE(view_.folderFocused);
    EXPECT_EQ(view_.folder, target.Path());
    EXPECT_EQ(target.Listing(), L"share") << "nothing written";
    EXPECT_EQ(Store().values.count(L"Settings\\LocalUpdateURL"), 0u);

    // Only the share is added and no new tick runs: the refused click leaves the probed folder
    // valid, so the same click now succeeds.
    drives->shares[target.Path()] = share;
    view_.messages.clear();
    form.cmdSetup_Click();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text, L"Der (lokale) Update-Server wurde erfolgreich festgelegt!");
    EXPECT_EQ(view_.folder, share);
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], share);
    EXPECT_EQ(target.Read(L"share/update.ini"),
              "u=file://" + utf8::Encode(share).value() + "\r\nServerFileName=s.exe\r\n");
    EXPECT_EQ(target.Listing(), L"share");
}

// A click right after the field changed must not write into the folder that the last tick
// probed: until a tick has probed the new text, the commands are off.
TEST_F(FormTest, AChangedFieldCountsAsUncheckedUntilATickProbedIt) {
    program.Write(L"update.ini", "u=http://upd.example.invalid/\r\nServerFileName=s.exe\r\n");
    program.Write(L"s.exe", "installer");
    testing::TempFolder other;
    frmQuorvane& form = Loaded();
    TypeAndTick(form, target.Path());
    ASSERT_TRUE(view_.enabled[Button::kSetup]);
    view_.folder = other.Path();
    form.txtUpdateFolder_Change();
    EXPECT_FALSE(view_.enabled[Button::kSetup]);
    EXPECT_FALSE(view_.enabled[Button::kCopy]);
    // The handlers are called directly, so the disabled buttons do not hold them back. Both have
    // to notice by themselves that the text is unprobed, and then return without a message.
    form.cmdSetup_Click();
    form.cmdCopy_Click();
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_EQ(target.Listing(), L"");
    form.tmrHelp_Timer();
    EXPECT_TRUE(view_.enabled[Button::kSetup]);
    form.cmdSetup_Click();
    EXPECT_EQ(other.Listing(), L"s.exe update.ini");
    EXPECT_EQ(target.Listing(), L"");
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], other.Path());
}

TEST_F(FormTest, FailedExtractKeepsTheWindowOpen) {
    // The entry is there but s.exe is not, so the button is enabled and the copy itself fails.
    program.Write(L"update.ini", "ServerFileName=s.exe\r\n");
    frmQuorvane& form = Loaded();
    TypeAndTick(form, target.Path());
    form.cmdCopy_Click();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].icon, MessageIcon::kExclamation);
    EXPECT_FALSE(view_.closed);
}

// The extract button is enabled until the first tick; with an empty field the folder "\"
// would be the root of the current drive.
TEST_F(FormTest, ExtractBeforeTheFirstTickNeedsAProbedFolder) {
    program.Write(L"update.ini", "ServerFileName=s.exe\r\n");
    program.Write(L"s.exe", "installer");
    frmQuorvane& form = Loaded();
    ASSERT_EQ(form.State().UpdateFolder, L"\\");
    form.cmdCopy_Click();
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_FALSE(view_.closed);

    settings[L"Settings\\LocalUpdateURL"] = target.Path();
    // This start-up finds a stored folder and probes it within Form_Load, so the click works
    // without a tick. Loaded replaces the form, so the first reference is dead from here on.
    frmQuorvane& stored = Loaded();
    stored.cmdCopy_Click();
    EXPECT_TRUE(view_.closed) << "a stored folder that passed the probe is used at once";
    EXPECT_EQ(target.Listing(), L"s.exe");
}

// The window's current folder is none that the user chose: a folder that is not a full path
// never enables the buttons, the field's tooltip says why, and a click writes nothing.
TEST_F(FormTest, AFolderThatIsNotAFullPathEnablesNoButton) {
    program.Write(L"update.ini", "URL=http://upd.example.invalid/\r\nServerFileName=s.exe\r\n");
    program.Write(L"s.exe", "installer");
    target.MakeSubfolder(L"out");
    const std::filesystem::path before = std::filesystem::current_path();
    // With the target as the current folder, these relative names lead to folders that exist, so
    // the refusal must come from the shape of the path and not from a failed lookup. The current
    // folder belongs to the whole process, so it is put back below, before other tests run and
    // before the temporary folder is removed.
    std::filesystem::current_path(target.Native());
    frmQuorvane& form = Loaded();
    for (const std::wstring typed : {L"out", L".", L"..", L"out\\..\\out"}) {
        TypeAndTick(form, typed);
        const std::wstring shown = NormalizeFolder(typed);
        EXPECT_FALSE(view_.enabled[Button::kSetup]) << shown;
        EXPECT_FALSE(view_.enabled[Button::kCopy]) << shown;
        EXPECT_EQ(view_.folderProblem,
                  L"Der Pfad \"" + shown +
                      L"\" ist kein vollständiger Pfad. Bitte geben Sie das Verzeichnis mit "
                      L"Laufwerk oder Server an, zum Beispiel \\\\Server\\Freigabe\\Updates oder "
                      L"D:\\Updates");
        form.cmdSetup_Click();
        form.cmdCopy_Click();
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_FALSE(view_.closed);
    EXPECT_EQ(target.Listing(), L"out");
    EXPECT_TRUE(std::filesystem::is_empty(target.Native(L"out")));
    EXPECT_TRUE(Store().values.empty());
}

TEST_F(FormTest, ResetIgnoresTheFieldAndCloses) {
    frmQuorvane& form = Loaded();
    // No tick ran and the field is empty: unlike set-up, this command needs no probed folder. It
    // also saves the configuration file's name, which came as the fourth argument.
    form.cmdReset_Click();
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], L"");
    EXPECT_EQ(Store().values[L"Settings\\UpdaterConfigFile"], L"update.ini");
    EXPECT_EQ(view_.messages.at(0).text, L"Der (lokale) Update-Server wurde zurückgesetzt!");
    EXPECT_TRUE(view_.closed);
}

TEST_F(FormTest, PickerFillsTheFieldOrKeepsItAndFocusesIt) {
    frmQuorvane& form = Loaded();
    view_.pickerAnswer = std::wstring(L"\\\\server\\updates");
    form.cmdBrowse_Click();
    EXPECT_EQ(view_.folder, L"\\\\server\\updates");
    view_.folderFocused = false;
    // An empty answer is how the picker reports a cancel; a failure comes as a SystemError, which
    // the handler passes on as UnexpectedError.
    view_.pickerAnswer = std::wstring();
    form.cmdBrowse_Click();
    EXPECT_EQ(view_.folder, L"\\\\server\\updates") << "a cancel keeps the field";
    EXPECT_TRUE(view_.folderFocused);
    EXPECT_EQ(view_.pickerTitles,
              (std::vector<std::wstring>{L"Updates  konfigurieren", L"Updates  konfigurieren"}));
    // The start folder is the normalized field: an empty one gives a lone backslash, and the
    // server path gets one at its end.
    EXPECT_EQ(view_.pickerStarts, (std::vector<std::wstring>{L"\\", L"\\\\server\\updates\\"}))
        << "the picker opens at the folder in the field";
    view_.pickerAnswer = SystemError(win32_error::kAccessDenied);
    EXPECT_THROW(form.cmdBrowse_Click(), UnexpectedError);
}

// Ticks run while a handler waits in a message box or the picker; what the handler does
// afterwards does not depend on them.
TEST_F(FormTest, TicksWhileModalChangeNothingTheHandlerUses) {
    program.Write(L"update.ini", "ServerFileName=s.exe\r\n");
    program.Write(L"s.exe", "installer");
    frmQuorvane& form = Loaded();
    TypeAndTick(form, target.Path());
    // Runs while the success message is open. The tick sees an empty field, which turns the folder
    // into a lone backslash and switches the commands off, so the handler must not depend on
    // either after the message.
    view_.whileModal = [&] {
        view_.folder = L"";
        form.tmrHelp_Timer();
    };
    form.cmdCopy_Click();
    EXPECT_TRUE(view_.closed) << "the success closes the window whatever the ticks did";
    EXPECT_EQ(target.Listing(), L"s.exe");

    view_.closed = false;
    // This time the tick sees another folder while the picker is open, so the handler has to write
    // the picker's answer into the field afterwards.
    view_.whileModal = [&] {
        view_.folder = L"\\\\elsewhere";
        form.tmrHelp_Timer();
    };
    view_.pickerAnswer = std::wstring(L"\\\\server\\picked");
    form.cmdBrowse_Click();
    EXPECT_EQ(view_.folder, L"\\\\server\\picked") << "the picked folder wins over a tick";
    EXPECT_TRUE(view_.folderFocused);
}

TEST_F(FormTest, CancelClosesTheWindow) {
    frmQuorvane& form = Loaded();
    form.cmdCancel_Click();
    EXPECT_TRUE(view_.closed);
    EXPECT_TRUE(view_.messages.empty());
}

}  // namespace
}  // namespace tarnwick
