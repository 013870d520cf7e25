#include "core/held_probe_runner.h"

#include <utility>

namespace tarnwick {

HeldProbeRunner::HeldProbeRunner(std::unique_ptr<ProbeRunner> runner)
    : runner_(std::move(runner)) {}

void HeldProbeRunner::Start(const std::wstring& folder) {
    // Only the probe asked for last counts: an earlier one held back need never run.
    if (held_) {
        asked_ = folder;
        return;
    }
    runner_->Start(folder);
}

std::optional<ProbeOutcome> HeldProbeRunner::TakeOutcome() {
    if (held_) return std::nullopt;
    return runner_->TakeOutcome();
}

void HeldProbeRunner::Release() {
    held_ = false;
    if (asked_) runner_->Start(*std::exchange(asked_, std::nullopt));
}

}  // namespace tarnwick
