// A window's command run off the window's thread, so that the window goes on painting and
// can show the progress of a long copy and cancel it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "server/commands.h"

namespace tarnwick {

// What the running command tells of its stage and copy and what the window asks of it,
// shared by the two threads.
class RunMonitor {
  public:
    struct Snapshot {
        RunStage stage = RunStage::kCheckingFolder;
        std::uint64_t copied = 0;
        std::uint64_t total = 0;
        bool cancelRequested = false;
    };

    // Told by the run when it enters `stage`; returns whether it may go on. Once the run is
    // finishing, a cancel is no longer taken.
    bool Enter(RunStage stage) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (now_.cancelRequested) return false;
        now_.stage = stage;
        return true;
    }
    // Told by the copy; returns whether it may go on.
    bool Report(std::uint64_t copied, std::uint64_t total) {
        const std::lock_guard<std::mutex> lock(mutex_);
        now_.copied = copied;
        now_.total = total;
        return !now_.cancelRequested;
    }
    // Asks the run to stop at its next step; false when it is finishing and can no longer.
    bool RequestCancel() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (now_.stage == RunStage::kFinishing) return false;
        now_.cancelRequested = true;
        return true;
    }
    Snapshot Now() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }

  private:
    mutable std::mutex mutex_;
    Snapshot now_;
};

class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // Starts `command`; the window starts no second one while it runs.
    virtual void Start(std::function<CommandOutcome()> command) = 0;
    // The outcome of the command that finished since the last call, if one did. A failure
    // that the command did not catch is thrown here again, on the window's thread.
    virtual std::optional<CommandOutcome> TakeOutcome() = 0;
    // Waits until the command has ended; its outcome is then ready to take.
    virtual void WaitUntilFinished() = 0;
};

// Runs the command on a thread of its own and calls `finished` there when it is done;
// `finished` must only post a notice to the window.
std::unique_ptr<CommandRunner> CreateBackgroundCommandRunner(std::function<void()> finished);

}  // namespace tarnwick
