// TarnwickCmd: the window's checks and commands for scripts, without a window.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/services.h"
#include "platform/text_sink.h"

namespace tarnwick {

constexpr int kToolSucceeded = 0;
constexpr int kToolFailed = 1;
constexpr int kToolWrongUsage = 2;

// How long set-up and extract wait for a folder that another run is writing into, unless
// --wait says otherwise: long enough for another run's large copy over a slow link.
constexpr std::chrono::seconds kDefaultLockWait{300};
// How long set-up and extract try again to replace a file that a reader has open, unless
// --retry says otherwise: long enough for a workstation's updater to read a large installer
// over a slow link.
constexpr std::chrono::seconds kDefaultInUseWait{120};

// What reaches TarnwickCmd from outside while a command runs.
struct ToolSignals {
    // True once the user pressed Ctrl+C or Ctrl+Break or closed the console.
    std::function<bool()> interrupted;
    // Waits between two attempts to take a folder; the real clock when empty.
    std::function<void(std::chrono::milliseconds)> sleep;
    // The time, for the rate of a copy's progress on a console.
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
};

// Runs the command in `arguments` (without the program's name) and returns the exit code.
// Text that cannot be written to either stream makes the run fail.
int RunCommandLineTool(const std::vector<std::wstring>& arguments, const Services& services,
                       TextSink& output, TextSink& errors, const ToolSignals& signals = {});

}  // namespace tarnwick
