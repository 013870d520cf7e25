// The progress of a long copy in words, as the window shows it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/command_runner.h"

namespace tarnwick {

// "12,5 von 100,0 MB kopiert, noch etwa 8 Sekunden", or "300 von 512 KB kopiert" for an
// installer under a megabyte; the time left once the rate is known.
std::wstring CopyProgressText(std::uint64_t copied, std::uint64_t total,
                              std::chrono::steady_clock::duration elapsed);

// What the progress window shows of a running set-up or extract.
struct ProgressShown {
    int percent = 0;
    std::wstring text;
    bool cancellable = true;
};

// The stage the run is in, in words; a copy with its amounts once they are known. A run that
// is finishing, or that was asked to stop, can no longer be cancelled.
ProgressShown DescribeProgress(const RunMonitor::Snapshot& run,
                               std::chrono::steady_clock::duration elapsed);

}  // namespace tarnwick
