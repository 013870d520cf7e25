// Runners that do their work at once, on the caller's thread, so that the window's logic can
// be tested step by step: a tick's probe has answered, and a click's command has ended, when
// the handler returns.
#pragma once

#include <optional>
#include <utility>

#include "core/command_runner.h"
#include "core/probe_runner.h"
#include "core/write_probe.h"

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

// Lets an uncaught failure leave Start as it would leave a handler that ran the command.
class InlineCommandRunner final : public CommandRunner {
  public:
    void Start(std::function<CommandOutcome()> command) override { outcome_ = command(); }
    std::optional<CommandOutcome> TakeOutcome() override {
        return std::exchange(outcome_, std::nullopt);
    }
    void WaitUntilFinished() override {}

  private:
    std::optional<CommandOutcome> outcome_;
};

}  // namespace tarnwick::testing
