/*
 * Written starts a flush on a helper thread, and Finish joins it before flushing the rest itself.
 * startedAt_ and flusher_ have no lock, so the calls on one object must come from one thread at a
 * time.
 */
#include "platform/background_flush_win.h"

#include <system_error>

namespace tarnwick {

void BackgroundFlush::Written(std::uint64_t total) {
    if (total - startedAt_ < every_) return;
    if (!finished_.load(std::memory_order_acquire)) return;
    // Returns almost at once, as the thread has set finished_. Without this join, assigning to the
    // still joinable flusher_ would terminate the program.
    Wait();
    // After a failure no further flush starts, so the first error stays in failure_ for Finish.
    if (failure_ != ERROR_SUCCESS) return;
    startedAt_ = total;
    finished_.store(false, std::memory_order_relaxed);
    try {
        flusher_ = std::thread([this] {
            if (!FlushFileBuffers(file_)) failure_ = GetLastError();
            finished_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to spare: the final flush does all the work, as it would have anyway.
        finished_.store(true, std::memory_order_relaxed);
    }
}

Status BackgroundFlush::Finish() {
    Wait();
    if (failure_ != ERROR_SUCCESS) return SystemError(failure_);
    if (!FlushFileBuffers(file_)) return SystemError(GetLastError());
    return std::nullopt;
}

void BackgroundFlush::Wait() {
    if (flusher_.joinable()) flusher_.join();
}

}  // namespace tarnwick
