// The progress line on a console: quiet for short copies, then one line overwritten in place;
// nothing on a stream that is no console.
#include <gtest/gtest.h>

#include "cmd/console_progress.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

class ConsoleSink final : public TextSink {
  public:
    bool IsConsole() const override {
        ++asked;
        return console;
    }
    bool console = true;
    mutable int asked = 0;  // asking a real console can wait for it
    std::wstring text;

  protected:
    bool WriteWhole(std::wstring_view written) override {
        text += written;
        return true;
    }
};

class ConsoleProgressTest : public ::testing::Test {
  protected:
    ConsoleProgress Progress() {
        return ConsoleProgress(sink_, [this] { return now_; });
    }

    ConsoleSink sink_;
    std::chrono::steady_clock::time_point now_{};
};

TEST_F(ConsoleProgressTest, ACopyOfLessThanASecondShowsNothing) {
    ConsoleProgress progress = Progress();
    progress.Show(0, 1000);
    now_ += milliseconds(900);
    progress.Show(1000, 1000);
    progress.Finish();
    EXPECT_EQ(sink_.text, L"");
    EXPECT_EQ(sink_.asked, 0);
}

TEST_F(ConsoleProgressTest, ALongCopyOverwritesOneLineAndEndsIt) {
    ConsoleProgress progress = Progress();
    now_ += milliseconds(2000);
    progress.Show(50'000'000, 200'000'000);
    progress.Show(50'000'001, 200'000'000);  // the same percentage: nothing new
    now_ += milliseconds(2000);
    progress.Show(200'000'000, 200'000'000);
    progress.Finish();
    // Speed is the average since construction: 50 MB after 2 s give 25,0 MB/s, 200 MB after 4 s
    // give 50,0 MB/s.
    EXPECT_EQ(sink_.text, L"\r  25 %  (25,0 MB/s)   \r 100 %  (50,0 MB/s)   \r\n");
}

TEST_F(ConsoleProgressTest, ALongCopyIntoAFileOrPipeShowsNothing) {
    sink_.console = false;
    ConsoleProgress progress = Progress();
    now_ += milliseconds(2000);
    progress.Show(50'000'000, 200'000'000);
    progress.Show(100'000'000, 200'000'000);
    progress.Finish();
    EXPECT_EQ(sink_.text, L"");
    EXPECT_EQ(sink_.asked, 1);
}

}  // namespace
}  // namespace tarnwick
