#include <windows.h>

#include "platform/text_sink.h"
#include "platform/utf8.h"

namespace tarnwick {
namespace {

class StandardHandleSink final : public TextSink {
  public:
    explicit StandardHandleSink(DWORD which) : handle_(GetStdHandle(which)) {}

    void Write(std::wstring_view text) override {
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE || text.empty()) return;
        DWORD mode = 0;
        DWORD written = 0;
        if (GetConsoleMode(handle_, &mode)) {
            WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            return;
        }
        const std::string bytes = utf8::Encode(text).value_or(std::string());
        WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

  private:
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
