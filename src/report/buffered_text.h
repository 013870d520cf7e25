// Text written in pieces and passed on in chunks, so that a long overview is never held whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarnwick {

class BufferedText {
  public:
    using Drain = std::function<void(std::wstring_view)>;

    explicit BufferedText(Drain drain) : drain_(std::move(drain)) {}
    BufferedText(const BufferedText&) = delete;
    BufferedText& operator=(const BufferedText&) = delete;

    BufferedText& operator<<(std::wstring_view text) {
        buffer_ += text;
        if (buffer_.size() >= kChunk) Flush();
        return *this;
    }
    // Passes on what is left; call it once at the end.
    void Flush() {
        if (!buffer_.empty()) drain_(buffer_);
        buffer_.clear();
    }

  private:
    static constexpr std::size_t kChunk = 32 * 1024;
    Drain drain_;
    std::wstring buffer_;
};

}  // namespace tarnwick
