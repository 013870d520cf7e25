// The window's probe runs off its thread: a tick returns at once while the share takes its
// time, no second probe starts beside a running one, a result for a folder the field no
// longer shows is dropped, and the buttons follow the last completed probe.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/quorvane_form.h"
#include "support/fake_installation.h"

namespace tarnwick {
namespace {

using testing::FakeView;

// A share that answers the creation of a file only when the test lets it.
class GatedFileSystem final : public FileSystem {
  public:
    void Close() { SetOpen(false); }
    void Open() { SetOpen(true); }
    int CreatesStarted() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return createsStarted_;
    }
    // Waits until a probe thread has reached the share `count` times in all.
    void WaitForCreates(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return createsStarted_ >= count; });
    }

    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++createsStarted_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        lock.unlock();
        return inner_->CreateNewFile(path);
    }
    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override {
        return inner_->OpenForReading(path);
    }
    Status CopyWholeFile(const std::wstring& source, const std::wstring& target,
                         const CopyProgress& progress) override {
        return inner_->CopyWholeFile(source, target, progress);
    }
    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override {
        return inner_->MoveIntoPlace(complete, final);
    }
    Status RemoveFile(const std::wstring& path) override { return inner_->RemoveFile(path); }
    Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) override {
        return inner_->IsSameFolder(first, second);
    }
    Result<EntryKind> KindOf(const std::wstring& path) override { return inner_->KindOf(path); }
    Result<std::vector<std::wstring>> FindFiles(const std::wstring& folder,
                                                const std::wstring& prefix,
                                                const std::wstring& suffix) override {
        return inner_->FindFiles(folder, prefix, suffix);
    }
    Result<std::unique_ptr<FolderLock>> TryLock(const std::wstring& path) override {
        return inner_->TryLock(path);
    }
    Result<std::wstring> FullPath(const std::wstring& path) override {
        return inner_->FullPath(path);
    }
    bool IsFullPath(const std::wstring& path) override { return inner_->IsFullPath(path); }

  private:
    void SetOpen(bool open) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_ = open;
        }
        changed_.notify_all();
    }

    std::unique_ptr<FileSystem> inner_ = CreateSystemFileSystem();
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int createsStarted_ = 0;
};

// Counts the notices the probe thread posts and lets the test wait for the next one.
class Notices {
  public:
    void Post() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
        }
        posted_.notify_all();
    }
    void WaitFor(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait(lock, [&] { return count_ >= count; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    int count_ = 0;
};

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
    Notices notices_;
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
