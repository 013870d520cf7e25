// Text sinks for tests of TarnwickCmd's output.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_sink.h"

namespace tarnwick::testing {

// Keeps what is written.
class StringSink final : public TextSink {
  public:
    const std::wstring& text() const { return text_; }

  protected:
    bool WriteWhole(std::wstring_view text) override {
        text_ += text;
        return true;
    }

  private:
    std::wstring text_;
};

// A stream that takes nothing, as a closed pipe.
class BrokenSink final : public TextSink {
  protected:
    bool WriteWhole(std::wstring_view) override { return false; }
};

}  // namespace tarnwick::testing
