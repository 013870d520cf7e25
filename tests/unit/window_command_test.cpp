// Set-up and extract run off the window's thread: the window is busy meanwhile and ignores
// its ticks, a long copy shows its progress after a quiet moment, and "Abbrechen" leaves the
// folder exactly as it was.
#include <gtest/gtest.h>

#include "app/quorvane_form.h"
#include "support/fake_installation.h"
#include "support/gated_file_system.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using testing::FakeView;
using testing::GatedFileSystem;

class WindowCommandTest : public ::testing::Test, protected testing::FakeInstallation {
  protected:
    WindowCommandTest() {
        program.Write(L"update.ini", "URL=http://u/\r\nServerFileName=s.exe\r\n");
        program.Write(L"s.exe", std::string(2 * GatedFileSystem::kHalf, 'I'));
        target.Write(L"update.ini", "earlier configuration");
        target.Write(L"s.exe", "earlier installer");
    }
    ~WindowCommandTest() override { gate_->ReleaseCopies(); }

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

    std::shared_ptr<GatedFileSystem> gate_ = std::make_shared<GatedFileSystem>();
    testing::Notices notices_;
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
    EXPECT_EQ(view_.progress[0].first, 50);
    EXPECT_EQ(view_.progress[0].second, L"0,5 von 1,0 MB kopiert, noch etwa 2 Sekunden");

    form.cmdCancelCopy_Click();
    gate_->ReleaseCopies();
    notices_.WaitFor(1);
    form.command_Finished();
    EXPECT_FALSE(view_.busy);
    EXPECT_TRUE(view_.progressHidden);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text,
              L"Der Vorgang wurde abgebrochen (Kopieren der Update-Datei).");
    EXPECT_FALSE(view_.closed);
    EXPECT_TRUE(view_.folderFocused);
    EXPECT_EQ(target.Listing(), L"s.exe update.ini");
    EXPECT_EQ(target.Read(L"update.ini"), "earlier configuration");
    EXPECT_EQ(target.Read(L"s.exe"), "earlier installer");
    EXPECT_TRUE(Store().values.empty()) << "no setting written";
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

}  // namespace
}  // namespace tarnwick
