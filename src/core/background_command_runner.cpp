/*
 * Runs one command at a time on its own thread and hands the result back through a slot guarded by
 * a mutex. Start launches the thread, which stores an outcome or an exception before it calls the
 * callback; TakeOutcome then empties the slot.
 */
#include <exception>
#include <mutex>
#include <thread>

#include "core/command_runner.h"

namespace tarnwick {
namespace {

class BackgroundCommandRunner final : public CommandRunner {
  public:
    explicit BackgroundCommandRunner(std::function<void()> finished)
        : finished_(std::move(finished)) {}
    BackgroundCommandRunner(const BackgroundCommandRunner&) = delete;
    BackgroundCommandRunner& operator=(const BackgroundCommandRunner&) = delete;
    // The window cannot close while a command runs; this only waits for one that ends.
    ~BackgroundCommandRunner() override {
        if (thread_.joinable()) thread_.join();
    }

    void Start(std::function<CommandOutcome()> command) override {
        // A thread that has ended stays joinable until joined, and assigning over a joinable
        // std::thread ends the process.
        if (thread_.joinable()) thread_.join();
        thread_ = std::thread([this, command = std::move(command)] {
            std::optional<CommandOutcome> outcome;
            std::exception_ptr failure;
            try {
                outcome = command();
            } catch (...) {
                // An exception leaving the thread function would call std::terminate, so it is
                // kept for TakeOutcome.
                failure = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                outcome_ = std::move(outcome);
                failure_ = failure;
            }
            // Called after the lock is released, so TakeOutcome can run at once without waiting
            // for the callback.
            if (finished_) finished_();
        });
    }

    void WaitUntilFinished() override {
        if (thread_.joinable()) thread_.join();
    }

    std::optional<CommandOutcome> TakeOutcome() override {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The exchange clears the failure first, so it is thrown once.
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        return std::exchange(outcome_, std::nullopt);
    }

  private:
    std::function<void()> finished_;
    std::thread thread_;
    std::mutex mutex_;  // guards the two below
    std::optional<CommandOutcome> outcome_;
    std::exception_ptr failure_;
};

}  // namespace

std::unique_ptr<CommandRunner> CreateBackgroundCommandRunner(std::function<void()> finished) {
    return std::make_unique<BackgroundCommandRunner>(std::move(finished));
}

}  // namespace tarnwick
