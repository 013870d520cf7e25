// The window's probe runs off its thread: a tick returns at once while the share takes its
// time, no second probe of a folder starts beside a running one, a folder typed while the
// probe of another hangs is probed at once, a result for a folder the field no longer shows
// is dropped, and the buttons follow the last completed probe.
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

// A folder on a server that hangs, then a good one: the good one is probed at once and its
// result decides the buttons; the hanging probe's late result decides nothing.
TEST_F(BackgroundProbeTest, AFolderTypedWhileAnotherHangsIsProbedAtOnce) {
    frmQuorvane& form = Loaded();
    gate_->Open();
    notices_.WaitFor(1);
    form.probe_Finished();
    testing::TempFolder hanging;
    gate_->CloseOnly(hanging.Path());
    view_.folder = hanging.Path();
    form.txtUpdateFolder_Change();
    form.tmrHelp_Timer();
    gate_->WaitForCreates(2);
    EXPECT_FALSE(view_.enabled[Button::kSetup]);

    view_.folder = target.Path();
    form.txtUpdateFolder_Change();
    form.tmrHelp_Timer();
    notices_.WaitFor(2);
    form.probe_Finished();
    EXPECT_TRUE(view_.enabled[Button::kSetup]) << "while the other probe still hangs";
    EXPECT_TRUE(view_.enabled[Button::kCopy]);
    EXPECT_EQ(form.State().UpdateFolder, target.Path());

    gate_->Open();
    notices_.WaitFor(3);
    form.probe_Finished();
    EXPECT_TRUE(view_.enabled[Button::kSetup]);
    EXPECT_EQ(form.State().UpdateFolder, target.Path());
    EXPECT_EQ(hanging.Listing(), L"") << "the late probe removed its file";
}

// The runner alone: only the probe of the folder asked for last counts, and a folder asked
// for again while its probe still runs gets no second probe.
class ProbeRunnerTest : public ::testing::Test {
  protected:
    ProbeRunnerTest() { gate_->CloseOnly(hanging_.Path()); }
    ~ProbeRunnerTest() override { gate_->Open(); }

    std::shared_ptr<GatedFileSystem> gate_ = std::make_shared<GatedFileSystem>();
    testing::Notices notices_;
    testing::TempFolder hanging_;
    testing::TempFolder good_;
    // Goes first, waiting for its probes while their folders still exist.
    std::unique_ptr<ProbeRunner> runner_ =
        CreateBackgroundProbeRunner(gate_, [this] { notices_.Post(); });
};

TEST_F(ProbeRunnerTest, TheLateResultOfAnEarlierFolderIsDropped) {
    runner_->Start(hanging_.Path());
    gate_->WaitForCreates(1);
    runner_->Start(good_.Path());
    notices_.WaitFor(1);
    const auto good = runner_->TakeOutcome();
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->folder, good_.Path());
    EXPECT_FALSE(good->failure);

    gate_->Open();
    notices_.WaitFor(2);
    EXPECT_FALSE(runner_->TakeOutcome().has_value()) << "the hanging folder's probe is stale";
}

TEST_F(ProbeRunnerTest, AFolderAskedForAgainWhileItsProbeRunsTakesThatProbe) {
    runner_->Start(hanging_.Path());
    gate_->WaitForCreates(1);
    runner_->Start(good_.Path());
    runner_->Start(hanging_.Path());
    runner_->Start(hanging_.Path());
    notices_.WaitFor(1);
    EXPECT_FALSE(runner_->TakeOutcome().has_value()) << "the good folder is no longer asked for";
    EXPECT_EQ(gate_->CreatesStarted(), 2) << "one probe of each folder";

    gate_->Open();
    notices_.WaitFor(2);
    const auto late = runner_->TakeOutcome();
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->folder, hanging_.Path());
    EXPECT_FALSE(late->failure);
}

// A silent server does not gather probes without end: beyond eight that hang, a new folder
// is not probed (the window's next tick asks again), and the last probe started still
// counts; the form drops its outcome while the field shows another folder.
TEST_F(ProbeRunnerTest, ProbesOfASilentServerAreBounded) {
    constexpr int kBound = 8;
    for (int each = 0; each < kBound; ++each) {
        hanging_.MakeSubfolder(L"sub" + std::to_wstring(each));
        runner_->Start(hanging_.Path() + L"sub" + std::to_wstring(each) + L"\\");
    }
    gate_->WaitForCreates(kBound);
    runner_->Start(good_.Path());
    gate_->Open();
    notices_.WaitFor(kBound);
    EXPECT_EQ(gate_->CreatesStarted(), kBound) << "no probe of the good folder";
    const auto last = runner_->TakeOutcome();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->folder, hanging_.Path() + L"sub7\\");
}

}  // namespace
}  // namespace tarnwick
