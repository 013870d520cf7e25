// Where a console program's text goes: standard output or standard error.
#pragma once

#include <memory>
#include <string_view>

namespace tarnwick {

class TextSink {
  public:
    virtual ~TextSink() = default;
    virtual void Write(std::wstring_view text) = 0;
};

// A console gets Unicode as it is; a pipe or a file gets UTF-8.
std::unique_ptr<TextSink> StandardOutput();
std::unique_ptr<TextSink> StandardError();

}  // namespace tarnwick
