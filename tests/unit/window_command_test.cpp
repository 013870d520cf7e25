// Set-up and extract run off the window's thread: the window is busy meanwhile, starts no
// other command and ignores its ticks, shows the run's progress after a quiet moment
// whatever the run is doing, and "Abbrechen" leaves the folder exactly as it was until the
// first file takes its final name.
#include <gtest/gtest.h>

#include "app/progress_text.h"
#include "app/quorvane_form.h"
#include "support/case_name.h"
#include "support/fake_installation.h"
#include "support/gated_file_system.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using testing::FakeView;
using testing::GatedFileSystem;

constexpr wchar_t kCancelled[] = L"Der Vorgang wurde abgebrochen.";
constexpr wchar_t kSetupSucceeded[] = L"Der (lokale) Update-Server wurde erfolgreich festgelegt!";

class WindowCommandTest : public ::testing::Test, protected testing::FakeInstallation {
  protected:
    WindowCommandTest() {
        program.Write(L"update.ini", "URL=http://u/\r\nServerFileName=s.exe\r\n");
        program.Write(L"s.exe", std::string(2 * GatedFileSystem::kHalf, 'I'));
        target.Write(L"update.ini", "earlier configuration");
        target.Write(L"s.exe", "earlier installer");
    }
    ~WindowCommandTest() override {
        gate_->Open();
        gate_->ReleaseCopies();
        gate_->ReleaseMoves();
    }

    frmQuorvane& Loaded() {
        const Services fakes = MakeServices();
        const Services services{
            fakes.createRegistryReader,
            fakes.createSettingsStore,
            *gate_,
            fakes.codePage,
            fakes.programFolder,
            fakes.createProbeRunner,
            [this] { return CreateBackgroundCommandRunner([this] { notices_.Post(); }); },
            [this] { return now_; }};
        form_ = std::make_unique<frmQuorvane>(view_, L"A B http://u/ update.ini", services);
        EXPECT_EQ(form_->Form_Load(), LoadOutcome::kShowWindow);
        view_.folder = target.Path();
        form_->tmrHelp_Timer();
        return *form_;
    }

    // Lets the progress timer tick after the quiet moment and returns what it showed.
    testing::ShownProgress ProgressAfterAMoment(frmQuorvane& form) {
        now_ += milliseconds(1000);
        form.progress_Timer();
        if (view_.progress.empty()) return {-1, L"nothing shown", false, L""};
        return view_.progress.back();
    }

    // The end of the run that the test let go on, as the window's message loop takes it.
    void AwaitTheEnd(frmQuorvane& form) {
        notices_.WaitFor(++finished_);
        form.command_Finished();
    }

    void ExpectTheFolderAsItWas() {
        EXPECT_EQ(target.Listing(), L"s.exe update.ini");
        EXPECT_EQ(target.Read(L"update.ini"), "earlier configuration");
        EXPECT_EQ(target.Read(L"s.exe"), "earlier installer");
        EXPECT_TRUE(Store().values.empty()) << "no setting written";
    }

    std::shared_ptr<GatedFileSystem> gate_ = std::make_shared<GatedFileSystem>();
    testing::Notices notices_;
    int finished_ = 0;
    std::chrono::steady_clock::time_point now_{};
    FakeView view_;
    std::unique_ptr<frmQuorvane> form_;
};

TEST_F(WindowCommandTest, ALongCopyShowsItsProgressAndCanBeCancelled) {
    frmQuorvane& form = Loaded();
    ASSERT_TRUE(view_.enabled[Button::kSetup]);
    gate_->HoldCopies();
    form.cmdSetup_Click();
    EXPECT_TRUE(view_.busy);
    EXPECT_TRUE(form.State().CommandRunning);
    gate_->WaitForCopies(1);

    // Ticks change nothing while the command runs: the folder stays the one it writes into.
    view_.folder = L"";
    form.tmrHelp_Timer();
    EXPECT_EQ(form.State().UpdateFolder, target.Path());
    view_.folder = target.Path();

    now_ += milliseconds(500);
    form.progress_Timer();
    EXPECT_TRUE(view_.progress.empty()) << "quiet for a moment";
    now_ += milliseconds(1500);
    form.progress_Timer();
    ASSERT_EQ(view_.progress.size(), 1u);
    EXPECT_EQ(view_.progress[0].percent, 50);
    EXPECT_EQ(view_.progress[0].text, L"0,5 von 1,0 MB kopiert, noch etwa 2 Sekunden");
    EXPECT_EQ(view_.progress[0].headline, L"Der lokale Update-Server wird festgelegt …");
    EXPECT_TRUE(view_.progress[0].cancellable);

    form.cmdCancelCopy_Click();
    const testing::ShownProgress cancelling = ProgressAfterAMoment(form);
    EXPECT_FALSE(cancelling.cancellable) << "the run is being cancelled";
    EXPECT_EQ(cancelling.text, L"Der Vorgang wird abgebrochen …");
    EXPECT_EQ(cancelling.percent, 50) << "the bar does not go back";
    AwaitTheEnd(form);
    EXPECT_FALSE(view_.busy);
    EXPECT_TRUE(view_.progressHidden);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text, kCancelled);
    EXPECT_EQ(view_.messages[0].icon, MessageIcon::kInformation);
    EXPECT_FALSE(view_.closed);
    EXPECT_TRUE(view_.folderFocused);
    ExpectTheFolderAsItWas();
}

TEST_F(WindowCommandTest, AShortCopyShowsNoProgress) {
    frmQuorvane& form = Loaded();
    form.cmdCopy_Click();
    notices_.WaitFor(1);
    form.progress_Timer();
    form.command_Finished();
    EXPECT_TRUE(view_.progress.empty());
    EXPECT_FALSE(view_.busy);
    EXPECT_EQ(view_.messages.at(0).text,
              L"Die Installationsdatei für die Aktualisierung wurde extrahiert!");
    EXPECT_TRUE(view_.closed);
}

// Whatever the user does while a command runs, from the click until its message closes, no
// second command starts and the window does not close: the four buttons do nothing, and Esc
// (the cancel button), the close box and Alt+F4 cancel the run.
struct EventCase {
    const char* name;
    void (frmQuorvane::*event)();
    bool cancels;
};

class OneCommandAtATimeTest : public WindowCommandTest,
                              public ::testing::WithParamInterface<EventCase> {};

TEST_P(OneCommandAtATimeTest, DuringTheRunAndItsMessage) {
    frmQuorvane& form = Loaded();
    view_.pickerAnswer = std::wstring(L"\\\\elsewhere\\share");
    gate_->HoldCopies();
    form.cmdSetup_Click();
    gate_->WaitForCopies(1);
    (form.*GetParam().event)();
    EXPECT_TRUE(view_.messages.empty()) << "no message while the run goes on";
    EXPECT_TRUE(view_.pickerTitles.empty());
    EXPECT_FALSE(view_.closed);
    EXPECT_TRUE(form.State().CommandRunning);
    // While its message is open, the run's command is still under way.
    view_.whileModal = [&] { (form.*GetParam().event)(); };
    gate_->ReleaseCopies();
    AwaitTheEnd(form);

    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_TRUE(view_.pickerTitles.empty());
    EXPECT_EQ(view_.folder, target.Path());
    if (GetParam().cancels) {
        EXPECT_EQ(view_.messages[0].text, kCancelled);
        EXPECT_EQ(view_.messages[0].icon, MessageIcon::kInformation);
        EXPECT_FALSE(view_.closed);
        ExpectTheFolderAsItWas();
    } else {
        EXPECT_EQ(view_.messages[0].text, kSetupSucceeded);
        EXPECT_TRUE(view_.closed);
        EXPECT_EQ(target.Read(L"s.exe"), std::string(2 * GatedFileSystem::kHalf, 'I'));
        EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], target.Path());
    }
    EXPECT_EQ(target.Listing(), L"s.exe update.ini") << "no temporary file, no lock";
    EXPECT_FALSE(form.State().CommandUnderWay);
}

INSTANTIATE_TEST_SUITE_P(
    Events, OneCommandAtATimeTest,
    ::testing::Values(EventCase{"SetUpAgain", &frmQuorvane::cmdSetup_Click, false},
                      EventCase{"Extract", &frmQuorvane::cmdCopy_Click, false},
                      EventCase{"Reset", &frmQuorvane::cmdReset_Click, false},
                      EventCase{"Browse", &frmQuorvane::cmdBrowse_Click, false},
                      EventCase{"Escape", &frmQuorvane::cmdCancel_Click, true},
                      EventCase{"CloseRequest", &frmQuorvane::Form_QueryUnload, true},
                      EventCase{"Abbrechen", &frmQuorvane::cmdCancelCopy_Click, true}),
    testing::CaseName());

// No command starts while the picker or a message of the window is open; a close request
// while the picker is open closes the window with it, as the picker changes nothing.
TEST_F(WindowCommandTest, NoCommandStartsWhileAMessageOrThePickerIsOpen) {
    frmQuorvane& form = Loaded();
    view_.whileModal = [&] {
        form.cmdSetup_Click();
        form.cmdCopy_Click();
        form.cmdReset_Click();
        form.cmdBrowse_Click();
    };
    view_.pickerAnswer = std::wstring(L"\\\\server\\picked");
    form.cmdBrowse_Click();
    EXPECT_EQ(view_.pickerTitles.size(), 1u);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_EQ(view_.folder, L"\\\\server\\picked");

    form.cmdReset_Click();
    EXPECT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.pickerTitles.size(), 1u);
    EXPECT_EQ(target.Listing(), L"s.exe update.ini");
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], L"") << "the reset alone";
    EXPECT_TRUE(view_.closed) << "by the reset's success";

    view_.closed = false;
    view_.whileModal = [&] { form.Form_QueryUnload(); };
    form.cmdBrowse_Click();
    EXPECT_TRUE(view_.closed);
}

// A run that waits on the server shows its progress as a copy does, with the stage in words,
// and can be cancelled there.
TEST_F(WindowCommandTest, ARunWaitingOnTheServerShowsItsStageAndCanBeCancelled) {
    frmQuorvane& form = Loaded();
    gate_->Close();
    const int creates = gate_->CreatesStarted();
    form.cmdSetup_Click();
    gate_->WaitForCreates(creates + 1);
    const testing::ShownProgress shown = ProgressAfterAMoment(form);
    EXPECT_EQ(shown.text, L"Die Konfigurationsdatei wird geschrieben …");
    EXPECT_TRUE(shown.cancellable);
    form.Form_QueryUnload();
    gate_->Open();
    AwaitTheEnd(form);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text, kCancelled);
    ExpectTheFolderAsItWas();
}

// Once the first file takes its final name, the run completes: "Abbrechen" is off and the
// text says so, and a cancel or close request changes nothing.
TEST_F(WindowCommandTest, AFinishingRunCannotBeCancelled) {
    frmQuorvane& form = Loaded();
    gate_->HoldMoves();
    form.cmdSetup_Click();
    gate_->WaitForMoves(1);
    const testing::ShownProgress shown = ProgressAfterAMoment(form);
    EXPECT_EQ(shown.text, L"Der Vorgang wird abgeschlossen …");
    EXPECT_FALSE(shown.cancellable);
    form.cmdCancelCopy_Click();
    form.cmdCancel_Click();
    form.Form_QueryUnload();
    gate_->ReleaseMoves();
    AwaitTheEnd(form);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text, kSetupSucceeded);
    EXPECT_EQ(target.Read(L"s.exe"), std::string(2 * GatedFileSystem::kHalf, 'I'));
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], target.Path());
}

// At the session's end the run is cancelled and waited for before the handler returns: no
// temporary file is left, the earlier pair stays, and no message is shown.
TEST_F(WindowCommandTest, TheSessionsEndCancelsTheRunAndWaitsForIt) {
    frmQuorvane& form = Loaded();
    gate_->HoldCopies();
    form.cmdCopy_Click();
    gate_->WaitForCopies(1);
    form.Form_EndSession();
    EXPECT_FALSE(form.State().CommandRunning);
    EXPECT_FALSE(view_.busy);
    ExpectTheFolderAsItWas();
    notices_.WaitFor(1);
    form.command_Finished();
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_FALSE(view_.closed);
}

// The progress window's text for each stage; never an empty copy's "0,0 von 0,0 MB": sizes
// under a megabyte in kilobytes, and none under a kilobyte.
TEST(ProgressTextTest, NamesTheStageAndTheCopy) {
    using Snapshot = RunMonitor::Snapshot;
    const struct {
        Snapshot run;
        int percent;
        const wchar_t* text;
        bool cancellable;
    } cases[] = {
        {Snapshot{RunStage::kCheckingFolder, 0, 0, false}, 0, L"Das Verzeichnis wird geprüft …",
         true},
        {Snapshot{RunStage::kWritingConfig, 0, 0, false}, 0,
         L"Die Konfigurationsdatei wird geschrieben …", true},
        {Snapshot{RunStage::kCopyingInstaller, 0, 0, false}, 0, L"Die Update-Datei wird kopiert …",
         true},
        {Snapshot{RunStage::kCopyingInstaller, 300000, 1000000, false}, 30,
         L"0,3 von 1,0 MB kopiert, noch etwa 5 Sekunden", true},
        {Snapshot{RunStage::kCopyingInstaller, 10, 20, false}, 50,
         L"Die Update-Datei wird kopiert …", true},
        {Snapshot{RunStage::kCopyingInstaller, 300000, 999999, false}, 30,
         L"300 von 1000 KB kopiert, noch etwa 5 Sekunden", true},
        {Snapshot{RunStage::kCopyingInstaller, 3000, 512000, false}, 0,
         L"3 von 512 KB kopiert, noch etwa 6 Minuten", true},
        {Snapshot{RunStage::kCopyingInstaller, 1500000000, 3000000000, false}, 50,
         L"1500,0 von 3000,0 MB kopiert, noch etwa 2 Sekunden", true},
        {Snapshot{RunStage::kCopyingInstaller, 20, 20, false}, 100,
         L"Die Update-Datei wird vollständig gespeichert …", true},
        {Snapshot{RunStage::kCopyingInstaller, 1000000, 1000000, false}, 100,
         L"Die Update-Datei wird vollständig gespeichert …", true},
        {Snapshot{RunStage::kCheckingSignature, 1000000, 1000000, false}, 100,
         L"Die Signatur wird geprüft …", true},
        {Snapshot{RunStage::kFinishing, 1000000, 1000000, false}, 100,
         L"Der Vorgang wird abgeschlossen …", false},
        {Snapshot{RunStage::kCopyingInstaller, 500000, 1000000, true}, 0,
         L"Der Vorgang wird abgebrochen …", false},
    };
    for (const auto& each : cases) {
        const ProgressShown shown = DescribeProgress(each.run, std::chrono::seconds(2));
        EXPECT_EQ(shown.percent, each.percent) << each.text;
        EXPECT_EQ(shown.text, each.text);
        EXPECT_EQ(shown.cancellable, each.cancellable) << each.text;
    }
}

TEST(RunMonitorTest, TakesACancelOnlyBeforeTheRunIsFinishing) {
    RunMonitor beforeMoving;
    EXPECT_TRUE(beforeMoving.Enter(RunStage::kCopyingInstaller));
    EXPECT_TRUE(beforeMoving.RequestCancel());
    EXPECT_FALSE(beforeMoving.Report(1, 2));
    EXPECT_FALSE(beforeMoving.Enter(RunStage::kFinishing)) << "stops before the first move";

    RunMonitor finishing;
    EXPECT_TRUE(finishing.Enter(RunStage::kFinishing));
    EXPECT_FALSE(finishing.RequestCancel());
    EXPECT_FALSE(finishing.Now().cancelRequested);
}

}  // namespace
}  // namespace tarnwick
