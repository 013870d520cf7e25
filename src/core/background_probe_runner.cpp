#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/probe_runner.h"
#include "core/write_probe.h"

namespace tarnwick {
namespace {

// How long the runner's end waits for a running probe: long enough for a slow share, so
// that the probe removes its file before the process ends; short enough that a server that
// does not answer at all cannot hold up the closing window for long.
constexpr std::chrono::seconds kProbeEndWait{5};

// What the runner and its probe thread share; it lives as long as either of them.
struct ProbeState {
    explicit ProbeState(std::shared_ptr<FileSystem> fileSystem, std::function<void()> notify)
        : files(std::move(fileSystem)), probe(*files), finished(std::move(notify)) {}

    std::shared_ptr<FileSystem> files;
    WriteProbe probe;  // used by one probe thread at a time
    std::function<void()> finished;
    std::mutex mutex;  // guards the two below
    std::condition_variable ended;
    bool running = false;
    std::optional<ProbeOutcome> outcome;
};

class BackgroundProbeRunner final : public ProbeRunner {
  public:
    BackgroundProbeRunner(std::shared_ptr<FileSystem> files, std::function<void()> finished)
        : state_(std::make_shared<ProbeState>(std::move(files), std::move(finished))) {}
    BackgroundProbeRunner(const BackgroundProbeRunner&) = delete;
    BackgroundProbeRunner& operator=(const BackgroundProbeRunner&) = delete;

    ~BackgroundProbeRunner() override {
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->ended.wait_for(lock, kProbeEndWait, [this] { return !state_->running; });
    }

    void Start(const std::wstring& folder) override {
        {
            const std::lock_guard<std::mutex> lock(state_->mutex);
            if (state_->running) return;
            state_->running = true;
        }
        std::thread([state = state_, folder] {
            Status failure = state->probe.Check(folder);
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                state->outcome = ProbeOutcome{folder, std::move(failure)};
                state->running = false;
            }
            state->ended.notify_all();
            if (state->finished) state->finished();
        }).detach();
    }

    std::optional<ProbeOutcome> TakeOutcome() override {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return std::exchange(state_->outcome, std::nullopt);
    }

  private:
    std::shared_ptr<ProbeState> state_;
};

}  // namespace

std::unique_ptr<ProbeRunner> CreateBackgroundProbeRunner(std::shared_ptr<FileSystem> files,
                                                         std::function<void()> finished) {
    return std::make_unique<BackgroundProbeRunner>(std::move(files), std::move(finished));
}

}  // namespace tarnwick
