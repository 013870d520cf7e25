// Where a console program's text goes: standard output or standard error.
#pragma once

#include <memory>
#include <string_view>

namespace tarnwick {

class TextSink {
  public:
    virtual ~TextSink() = default;

    // A character that cannot be encoded (a lone UTF-16 surrogate) is written as U+FFFD.
    void Write(std::wstring_view text) {
        if (!WriteWhole(text)) failed_ = true;
    }
    // Whether any text could not be written whole, so that the program can fail for it.
    bool HasFailed() const { return failed_; }
    // Whether a person watches it on a console, where a line can be overwritten in place.
    virtual bool IsConsole() const { return false; }

  protected:
    virtual bool WriteWhole(std::wstring_view text) = 0;

  private:
    bool failed_ = false;
};

// A console gets Unicode as it is; a pipe or a file gets UTF-8.
std::unique_ptr<TextSink> StandardOutput();
std::unique_ptr<TextSink> StandardError();

}  // namespace tarnwick
