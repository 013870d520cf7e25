// The window's probe runs off its thread: a tick returns at once while the share takes its
// time, no second probe starts beside a running one, a result for a folder the field no
// longer shows is dropped, and the buttons follow the last completed probe.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/quorvane_form.h"
#include "support/fake_installation.h"
#include "support/gated_file_system.h"

namespace tarnwick {
namespace {

using testing::FakeView;
using testing::GatedFileSystem;

class BackgroundProbeTest : public ::testing::Test, protected testing::FakeInstallation {
  protected:
    BackgroundProbeTest() {
        program.Write(L"update.ini", "ServerFileName=s.exe\r\n");
        settings[L"Settings\\LocalUpdateURL"] = target.Path();
        gate_->Close();
    }
    // The probe thread must not be left waiting when the test ends.
    ~BackgroundProbeTest() override { gate_->Open(); }

    frmQuorvane& Loaded() {
        Services services = MakeServices();
        services.createProbeRunner = [this] {
            return CreateBackgroundProbeRunner(gate_, [this] { notices_.Post(); });
        };
        form_ = std::make_unique<frmQuorvane>(view_, L"A B http://u/ update.ini", services);
        EXPECT_EQ(form_->Form_Load(), LoadOutcome::kShowWindow);
        return *form_;
    }

    std::shared_ptr<GatedFileSystem> gate_ = std::make_shared<GatedFileSystem>();
    testing::Notices notices_;
    FakeView view_;
    std::unique_ptr<frmQuorvane> form_;
};

TEST_F(BackgroundProbeTest, TicksReturnWhileTheShareTakesItsTime) {
    frmQuorvane& form = Loaded();
    EXPECT_FALSE(form.State().FolderWritable) << "the start-up probe has not answered yet";
    EXPECT_FALSE(view_.enabled[Button::kSetup]);
    gate_->WaitForCreates(1);
    for (int tick = 0; tick < 3; ++tick) form.tmrHelp_Timer();
    EXPECT_EQ(gate_->CreatesStarted(), 1) << "no second probe beside the running one";
    EXPECT_FALSE(view_.enabled[Button::kSetup]);

    gate_->Open();
    notices_.WaitFor(1);
    form.probe_Finished();
    EXPECT_TRUE(form.State().FolderWritable);
    EXPECT_TRUE(view_.enabled[Button::kSetup]);
    EXPECT_TRUE(view_.enabled[Button::kCopy]);
    EXPECT_EQ(target.Listing(), L"") << "the probe file is gone";
}

TEST_F(BackgroundProbeTest, AResultForAFolderTheFieldNoLongerShowsIsDropped) {
    frmQuorvane& form = Loaded();
    gate_->Open();
    notices_.WaitFor(1);
    form.probe_Finished();
    ASSERT_TRUE(view_.enabled[Button::kSetup]);

    // The user types another folder; its probe hangs on the share.
    gate_->Close();
    testing::TempFolder other;
    view_.folder = other.Path();
    form.txtUpdateFolder_Change();
    form.tmrHelp_Timer();
    // Before it answers, the user types a third folder, one that does not exist.
    view_.folder = target.Path() + L"missing";
    form.txtUpdateFolder_Change();
    gate_->Open();
    notices_.WaitFor(2);
    form.probe_Finished();
    EXPECT_FALSE(view_.enabled[Button::kSetup]) << "the answer for the other folder was dropped";
    EXPECT_FALSE(form.State().FolderWritable);
    EXPECT_EQ(form.State().UpdateFolder, target.Path()) << "the last folder that was decided";

    form.tmrHelp_Timer();
    notices_.WaitFor(3);
    form.probe_Finished();
    EXPECT_FALSE(view_.enabled[Button::kSetup]);
    EXPECT_EQ(form.State().UpdateFolder, target.Path() + L"missing\\");
    form.cmdSetup_Click();
    EXPECT_TRUE(view_.messages.empty()) << "no command for an unchecked folder";
}

}  // namespace
}  // namespace tarnwick
