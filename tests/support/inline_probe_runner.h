// Runs each write probe at once, on the caller's thread, so that the window's logic can be
// tested step by step: a tick's probe has answered when the tick returns.
#pragma once

#include "app/probe_runner.h"
#include "app/write_probe.h"

namespace tarnwick::testing {

class InlineProbeRunner final : public ProbeRunner {
  public:
    explicit InlineProbeRunner(FileSystem& files) : probe_(files) {}

    void Start(const std::wstring& folder) override {
        outcome_ = ProbeOutcome{folder, probe_.Check(folder)};
    }
    std::optional<ProbeOutcome> TakeOutcome() override {
        return std::exchange(outcome_, std::nullopt);
    }

  private:
    WriteProbe probe_;
    std::optional<ProbeOutcome> outcome_;
};

}  // namespace tarnwick::testing
