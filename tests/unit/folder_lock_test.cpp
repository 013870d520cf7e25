// One run at a time in a folder: the lock, how a run waits for it, and what it tells.
#include <gtest/gtest.h>

#include "server/folder_lock.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using testing::TempFolder;

// Replaces real time by counters, so that a wait of a minute costs nothing and its length can be
// checked as a number of sleeps. The callbacks capture the fixture, so a Waiting must not outlive
// it.
class FolderLockTest : public ::testing::Test {
  protected:
    // A wait whose sleeping only counts, and may do what another run would meanwhile.
    Waiting Patience(milliseconds limit) {
        Waiting waiting;
        waiting.limit = limit;
        waiting.interval = milliseconds(100);
        waiting.announce = [this](const std::wstring&) { ++announced_; };
        waiting.sleep = [this](milliseconds) {
            ++slept_;
            // Runs after the count has gone up, so the hook sees the number of the current sleep,
            // starting at 1.
            if (meanwhile_) meanwhile_();
        };
        return waiting;
    }

    TempFolder folder_;
    std::unique_ptr<FileSystem> files_ = CreateSystemFileSystem();
    int announced_ = 0;
    int slept_ = 0;
    std::function<void()> meanwhile_;
};

TEST_F(FolderLockTest, AFreeFolderIsTakenAtOnceAndItsLockFileGoesWithTheLock) {
    auto lock = LockFolder(*files_, folder_.Path(), Patience(milliseconds(0)));
    ASSERT_TRUE(lock.ok()) << ::testing::PrintToString(lock.error().description);
    EXPECT_EQ(folder_.Listing(), L"~tarnwick.lock");
    lock.value().reset();
    EXPECT_EQ(folder_.Listing(), L"");
    // Neither counter can be negative, so a sum of zero means that the run neither slept nor
    // announced a wait.
    EXPECT_EQ(slept_ + announced_, 0);
}

// Both locks are asked for in the same process, so a holder keeps out a second call there as well.
// The first lock has to stay in scope until the end.
TEST_F(FolderLockTest, ATakenFolderFailsAtOnceWithoutAWait) {
    auto held = LockFolder(*files_, folder_.Path(), Patience(milliseconds(0)));
    ASSERT_TRUE(held.ok());
    auto second = LockFolder(*files_, folder_.Path(), Patience(milliseconds(0)));
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, own_error::kFolderBusy);
    EXPECT_EQ(second.error().description,
              L"In das Verzeichnis \"" + folder_.Path() +
                  L"\" schreibt gerade ein anderer Tarnwick-Lauf, auf diesem oder einem anderen "
                  L"Rechner");
    EXPECT_EQ(slept_ + announced_, 0);
}

TEST_F(FolderLockTest, ARunWaitsUpToItsLimitAndSaysSoOnce) {
    auto held = LockFolder(*files_, folder_.Path(), Patience(milliseconds(0)));
    ASSERT_TRUE(held.ok());
    auto second = LockFolder(*files_, folder_.Path(), Patience(milliseconds(1000)));
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, own_error::kFolderBusy);
    // A limit of 1000 ms at intervals of 100 ms gives 10 sleeps. The announcement belongs to the
    // wait as a whole and not to each try.
    EXPECT_EQ(slept_, 10);
    EXPECT_EQ(announced_, 1);
}

TEST_F(FolderLockTest, ARunTakesTheFolderWhenTheOtherRunLetsGo) {
    auto held = LockFolder(*files_, folder_.Path(), Patience(milliseconds(0)));
    ASSERT_TRUE(held.ok());
    // Lets go of the first lock during the third sleep. The next try then succeeds, so the count
    // stays at 3 although the limit would allow 10. The hook holds a reference to the local lock
    // and may run only while this test body does.
    meanwhile_ = [&] {
        if (slept_ == 3) held.value().reset();
    };
    auto second = LockFolder(*files_, folder_.Path(), Patience(milliseconds(1000)));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(slept_, 3);
    // The lock file listed now belongs to the second run, since the first has given up its own.
    EXPECT_EQ(folder_.Listing(), L"~tarnwick.lock");
}

TEST_F(FolderLockTest, ACancelledWaitEndsAsCancelled) {
    auto held = LockFolder(*files_, folder_.Path(), Patience(milliseconds(0)));
    ASSERT_TRUE(held.ok());
    Waiting waiting = Patience(milliseconds(60000));
    // True only while the count is 2, so the wait has to ask between the second and the third
    // sleep. A wait that missed this would go on for 600 sleeps and end as kFolderBusy.
    waiting.cancelled = [this] { return slept_ == 2; };
    auto second = LockFolder(*files_, folder_.Path(), waiting);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, own_error::kCancelled);
    EXPECT_EQ(second.error().description, L"Der Vorgang wurde abgebrochen");
}

// The mere existence of the file does not lock the folder. The new run takes over the file left
// behind, and releasing the lock removes it as usual.
TEST_F(FolderLockTest, AStaleLockFileOfAKilledRunIsNoObstacle) {
    folder_.Write(L"~tarnwick.lock", "");
    auto lock = LockFolder(*files_, folder_.Path(), Patience(milliseconds(0)));
    ASSERT_TRUE(lock.ok());
    lock.value().reset();
    EXPECT_EQ(folder_.Listing(), L"");
}

TEST_F(FolderLockTest, OtherFailuresAreNotWaitedFor) {
    const std::wstring missing = folder_.Path() + L"missing\\";
    auto lock = LockFolder(*files_, missing, Patience(milliseconds(1000)));
    ASSERT_FALSE(lock.ok());
    EXPECT_EQ(lock.error().code, win32_error::kPathNotFound);
    // The limit would allow 10 sleeps; a missing path uses none of them, because waiting is meant
    // for a busy folder.
    EXPECT_EQ(slept_, 0);
}

}  // namespace
}  // namespace tarnwick
