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
    // Whether any text could not be written whole, so that the program can fail for it. Waits
    // for text that is still being written.
    bool HasFailed() { return !WaitUntilWritten() || failed_; }
    // Whether a person watches it on a console, where a line can be overwritten in place.
    virtual bool IsConsole() const { return false; }

  protected:
    // Writes `text`, or takes it to be written later, in order; false when it cannot be.
    virtual bool WriteWhole(std::wstring_view text) = 0;
    // Waits until the text taken to be written later is written; false when some could not be.
    virtual bool WaitUntilWritten() { return true; }

  private:
    bool failed_ = false;
};

struct StandardStreams {
    std::unique_ptr<TextSink> output;
    std::unique_ptr<TextSink> errors;
};

// Standard output and standard error, whose text is written in the order it was given to
// either. A console gets Unicode as it is; a pipe or a file gets UTF-8.
StandardStreams OpenStandardStreams();

}  // namespace tarnwick
