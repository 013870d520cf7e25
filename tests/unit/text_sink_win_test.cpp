// Standard output and standard error as TarnwickCmd writes them: every piece arrives whole, in
// the order it was given to either stream, as UTF-8 where the stream is no console; a stream
// that takes nothing fails the run, a stream the program was started without does not.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/text_sink.h"
#include "platform/unique_handle_win.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Gives the process other standard streams while a test lasts.
class StandardStreamsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        SetStdHandle(STD_OUTPUT_HANDLE, output_);
        SetStdHandle(STD_ERROR_HANDLE, errors_);
    }

    static void Redirect(HANDLE output, HANDLE errors) {
        SetStdHandle(STD_OUTPUT_HANDLE, output);
        SetStdHandle(STD_ERROR_HANDLE, errors);
    }

    UniqueFile Create(const std::wstring& name) const {
        return UniqueFile(CreateFileW((folder_.Path() + name).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr));
    }

    TempFolder folder_;

  private:
    HANDLE output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE errors_ = GetStdHandle(STD_ERROR_HANDLE);
};

TEST_F(StandardStreamsTest, BothStreamsArriveWholeAndInTheOrderGiven) {
    const UniqueFile file = Create(L"both.txt");
    ASSERT_TRUE(file);
    HANDLE second = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), file.get(), GetCurrentProcess(), &second, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    const UniqueFile errorsFile(second);
    Redirect(file.get(), errorsFile.get());
    std::string expected;
    {
        const StandardStreams streams = OpenStandardStreams();
        for (int piece = 0; piece < 500; ++piece) {
            const bool toErrors = piece % 3 == 0;
            const std::wstring text = L"Zeile " + std::to_wstring(piece) + L" äö\r\n";
            (toErrors ? streams.errors : streams.output)->Write(text);
            expected += "Zeile " + std::to_string(piece) + " \xC3\xA4\xC3\xB6\r\n";
        }
        streams.output->Write(std::wstring(1, static_cast<wchar_t>(0xD800)) + L"!");
        expected += "\xEF\xBF\xBD!";
        // More than is ever held back at once: it waits for the rest, then goes whole.
        streams.errors->Write(std::wstring(300'000, L'x'));
        expected += std::string(300'000, 'x');
        streams.output->Write(L"Ende");
        expected += "Ende";
        EXPECT_FALSE(streams.output->HasFailed());
        EXPECT_FALSE(streams.errors->HasFailed());
        // Written by the time HasFailed answers, not only when the streams close.
        EXPECT_EQ(folder_.Read(L"both.txt"), expected);
    }
    EXPECT_EQ(folder_.Read(L"both.txt"), expected);
}

TEST_F(StandardStreamsTest, AStreamThatTakesNothingFailsAndTheOtherDoesNot) {
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    ASSERT_TRUE(CreatePipe(&reading, &writing, nullptr, 0));
    CloseHandle(reading);  // nobody reads: every write fails
    const UniqueHandle pipe(writing);
    const UniqueFile file = Create(L"errors.txt");
    ASSERT_TRUE(file);
    Redirect(pipe.get(), file.get());
    const StandardStreams streams = OpenStandardStreams();
    streams.output->Write(L"Bericht\r\n");
    streams.errors->Write(L"Warnung\r\n");
    EXPECT_TRUE(streams.output->HasFailed());
    EXPECT_FALSE(streams.errors->HasFailed());
    EXPECT_EQ(folder_.Read(L"errors.txt"), "Warnung\r\n");
}

TEST_F(StandardStreamsTest, AProgramStartedWithoutStreamsWritesNowhereAndSucceeds) {
    Redirect(nullptr, INVALID_HANDLE_VALUE);
    const StandardStreams streams = OpenStandardStreams();
    streams.output->Write(L"Bericht\r\n");
    streams.errors->Write(L"Warnung\r\n");
    EXPECT_FALSE(streams.output->HasFailed());
    EXPECT_FALSE(streams.errors->HasFailed());
}

}  // namespace
}  // namespace tarnwick
