// The window's first probe is held until the window shows: nothing is probed before, only the
// folder asked for last is probed then, and afterwards every probe goes straight through.
#include <gtest/gtest.h>

#include <vector>

#include "core/held_probe_runner.h"

namespace tarnwick {
namespace {

// Records the probes started; each one's outcome is ready at once.
class RecordingRunner final : public ProbeRunner {
  public:
    explicit RecordingRunner(std::vector<std::wstring>& started) : started_(started) {}

    void Start(const std::wstring& folder) override {
        started_.push_back(folder);
        outcome_ = ProbeOutcome{folder, std::nullopt};
    }
    std::optional<ProbeOutcome> TakeOutcome() override {
        return std::exchange(outcome_, std::nullopt);
    }

  private:
    std::vector<std::wstring>& started_;
    std::optional<ProbeOutcome> outcome_;
};

class HeldProbeRunnerTest : public ::testing::Test {
  protected:
    std::vector<std::wstring> started_;
    HeldProbeRunner runner_{std::make_unique<RecordingRunner>(started_)};
};

TEST_F(HeldProbeRunnerTest, ProbesNothingUntilReleasedThenOnlyTheFolderAskedForLast) {
    runner_.Start(L"C:\\Erster\\");
    runner_.Start(L"C:\\Zweiter\\");
    EXPECT_TRUE(started_.empty());
    EXPECT_FALSE(runner_.TakeOutcome());
    runner_.Release();
    EXPECT_EQ(started_, std::vector<std::wstring>{L"C:\\Zweiter\\"});
    const auto outcome = runner_.TakeOutcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->folder, L"C:\\Zweiter\\");
}

TEST_F(HeldProbeRunnerTest, ReleasedWithNothingAskedProbesNothingThenEachProbeAtOnce) {
    runner_.Release();
    EXPECT_TRUE(started_.empty());
    runner_.Start(L"C:\\Ordner\\");
    EXPECT_EQ(started_, std::vector<std::wstring>{L"C:\\Ordner\\"});
    runner_.Release();  // a second release starts nothing again
    EXPECT_EQ(started_.size(), 1u);
    ASSERT_TRUE(runner_.TakeOutcome());
}

}  // namespace
}  // namespace tarnwick
