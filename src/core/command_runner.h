// A window's command run off the window's thread, so that the window goes on painting and
// can show the progress of a long copy and cancel it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "server/commands.h"

namespace tarnwick {

// What the running command tells of its copy and what the window asks of it, shared by the
// two threads.
class CopyMonitor {
  public:
    // Told by the copy; returns whether it may go on.
    bool Report(std::uint64_t copied, std::uint64_t total) {
        copied_ = copied;
        total_ = total;
        return !cancelRequested_;
    }
    void RequestCancel() { cancelRequested_ = true; }
    std::pair<std::uint64_t, std::uint64_t> Progress() const { return {copied_, total_}; }

  private:
    std::atomic<std::uint64_t> copied_{0};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<bool> cancelRequested_{false};
};

class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // Starts `command`; the window starts no second one while it runs.
    virtual void Start(std::function<CommandOutcome()> command) = 0;
    // The outcome of the command that finished since the last call, if one did. A failure
    // that the command did not catch is thrown here again, on the window's thread.
    virtual std::optional<CommandOutcome> TakeOutcome() = 0;
};

// Runs the command on a thread of its own and calls `finished` there when it is done;
// `finished` must only post a notice to the window.
std::unique_ptr<CommandRunner> CreateBackgroundCommandRunner(std::function<void()> finished);

}  // namespace tarnwick
