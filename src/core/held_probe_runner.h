// A probe runner that holds the probes asked for until it is let go, then starts the last of
// them. The window's first probe waits until the window shows: under Wine its file operations
// slowed the window's start by about 5 ms, and a start that shows no window (a second start,
// a failed one) then writes nothing into the folder.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/probe_runner.h"

namespace tarnwick {

class HeldProbeRunner final : public ProbeRunner {
  public:
    explicit HeldProbeRunner(std::unique_ptr<ProbeRunner> runner);

    void Start(const std::wstring& folder) override;
    std::optional<ProbeOutcome> TakeOutcome() override;

    // Starts the probe of the folder asked for last, if any; from now on every probe starts
    // when it is asked for.
    void Release();

  private:
    std::unique_ptr<ProbeRunner> runner_;
    bool held_ = true;
    std::optional<std::wstring> asked_;
};

}  // namespace tarnwick
