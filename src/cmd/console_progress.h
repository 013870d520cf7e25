// The progress of a long copy as TarnwickCmd shows it on a console: one line, overwritten in
// place, with the percentage and the rate. Copies shorter than a second show nothing, and a
// stream that is no console shows none.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/text_sink.h"

namespace tarnwick {

class ConsoleProgress {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ConsoleProgress(TextSink& sink, Clock now = std::chrono::steady_clock::now);

    // Shows `copied` of `total` bytes when the whole percentage changed.
    void Show(std::uint64_t copied, std::uint64_t total);
    // Ends a line that was started, so that the next message stands on a line of its own.
    void Finish();
    // Whether the stream is a console. Asked the first time it matters, since asking can wait
    // for the console (see OpenStandardStreams).
    bool IsOnConsole();

  private:
    TextSink& sink_;
    Clock now_;
    std::chrono::steady_clock::time_point start_;
    std::optional<bool> onConsole_;
    int shownPercent_ = -1;
    bool lineOpen_ = false;
};

}  // namespace tarnwick
