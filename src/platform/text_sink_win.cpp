/*
 * Writes text to a standard stream in the form its target needs, decided anew at each write.
 * WriteWhole replaces lone surrogates, then passes UTF-16 to WriteToConsole or UTF-8 bytes to
 * WriteToFile. Both loop until everything is written or a call fails, and their result goes back
 * to Write in the base class, which remembers a failure.
 */
#include <windows.h>

#include <string>

#include "platform/text_sink.h"
#include "platform/utf8.h"

namespace tarnwick {
namespace {

class StandardHandleSink final : public TextSink {
  public:
    explicit StandardHandleSink(DWORD which) : handle_(GetStdHandle(which)) {}

    bool IsConsole() const override {
        DWORD mode = 0;
        // GetConsoleMode succeeds only on a console handle, so a redirected stream answers false.
        return GetConsoleMode(handle_, &mode) != FALSE;
    }

  protected:
    // A program started without this stream has nowhere to write to; that is no failure.
    bool WriteWhole(std::wstring_view text) override {
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE || text.empty()) return true;
        const std::wstring clean = utf8::WithoutLoneSurrogates(text);
        DWORD mode = 0;
        if (GetConsoleMode(handle_, &mode)) return WriteToConsole(clean);
        // The cleaning above removed whatever Encode refuses, so the empty fallback does not hide
        // lost text.
        const std::string bytes = utf8::Encode(clean).value_or(std::string());
        return WriteToFile(bytes);
    }

  private:
    bool WriteToConsole(std::wstring_view text) {
        while (!text.empty()) {
            DWORD written = 0;
            // One call may take only part of the text. Success with nothing written counts as
            // failure, or the loop would never end.
            if (!WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written,
                               nullptr) ||
                written == 0) {
                return false;
            }
            text.remove_prefix(written);
        }
        return true;
    }

    bool WriteToFile(std::string_view bytes) {
        while (!bytes.empty()) {
            DWORD written = 0;
            // A pipe can also accept fewer bytes than offered; the rest goes out in the next
            // round.
            if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                           nullptr) ||
                written == 0) {
                return false;
            }
            bytes.remove_prefix(written);
        }
        return true;
    }

    // Borrowed from the process, which is why the sink does not close it.
    HANDLE handle_;
};

}  // namespace

std::unique_ptr<TextSink> StandardOutput() {
    return std::make_unique<StandardHandleSink>(STD_OUTPUT_HANDLE);
}

std::unique_ptr<TextSink> StandardError() {
    return std::make_unique<StandardHandleSink>(STD_ERROR_HANDLE);
}

}  // namespace tarnwick
