#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "core/probe_runner.h"
#include "core/write_probe.h"

namespace tarnwick {
namespace {

// How long the runner's end waits for running probes: long enough for a slow share, so
// that a probe removes its file before the process ends; short enough that a server that
// does not answer at all cannot hold up the closing window for long.
constexpr std::chrono::seconds kProbeEndWait{5};

// Probes that wait on servers that do not answer are left running while the folders typed
// after them are probed; beyond this many, a new folder waits until one of them has ended,
// so that a silent server cannot gather threads without end.
constexpr std::size_t kMostProbesAtOnce = 8;

// What the runner and its probe threads share; it lives as long as any of them.
struct ProbeState {
    explicit ProbeState(std::shared_ptr<FileSystem> fileSystem, std::function<void()> notify)
        : files(std::move(fileSystem)), probe(*files), finished(std::move(notify)) {}

    std::shared_ptr<FileSystem> files;
    WriteProbe probe;
    std::function<void()> finished;
    std::mutex mutex;  // guards the members below
    std::condition_variable ended;
    std::map<std::uint64_t, std::wstring> running;  // each running probe's folder, by number
    std::uint64_t lastNumber = 0;                   // the number of the probe started last
    std::uint64_t counting = 0;                     // the number of the probe that counts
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
        state_->ended.wait_for(lock, kProbeEndWait, [this] { return state_->running.empty(); });
    }

    void Start(const std::wstring& folder) override {
        std::uint64_t number = 0;
        {
            const std::lock_guard<std::mutex> lock(state_->mutex);
            for (const auto& [runningNumber, runningFolder] : state_->running) {
                if (runningFolder != folder) continue;
                CountOnly(runningNumber);
                return;
            }
            if (state_->running.size() >= kMostProbesAtOnce) return;
            number = ++state_->lastNumber;
            CountOnly(number);
            state_->running.emplace(number, folder);
        }
        std::thread([state = state_, folder, number] {
            Status failure = state->probe.Check(folder);
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                state->running.erase(number);
                if (number == state->counting) {
                    state->outcome = ProbeOutcome{folder, std::move(failure)};
                }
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
    // From now on only the probe `number` counts; an outcome of another is dropped. The
    // caller holds the lock.
    void CountOnly(std::uint64_t number) {
        state_->counting = number;
        state_->outcome.reset();
    }

    std::shared_ptr<ProbeState> state_;
};

}  // namespace

std::unique_ptr<ProbeRunner> CreateBackgroundProbeRunner(std::shared_ptr<FileSystem> files,
                                                         std::function<void()> finished) {
    return std::make_unique<BackgroundProbeRunner>(std::move(files), std::move(finished));
}

}  // namespace tarnwick
