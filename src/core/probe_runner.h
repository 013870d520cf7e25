// The write probe as the window runs it: off the window's thread, so that no window message
// waits for a slow or unreachable share, and so that a folder typed while the probe of
// another still waits on its server is probed at once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/file_system.h"

namespace tarnwick {

struct ProbeOutcome {
    std::wstring folder;  // the folder probed, ending in "\"
    Status failure;       // why no file can be created there; empty when one can
};

class ProbeRunner {
  public:
    virtual ~ProbeRunner() = default;
    // Starts probing `folder`. Only the probe of the folder asked for last counts: where one
    // of that folder still runs, no second one starts beside it, and a probe of another
    // folder that is still running will have no outcome.
    virtual void Start(const std::wstring& folder) = 0;
    // The outcome of the probe that counts, once it has finished and if it has not been
    // taken yet.
    virtual std::optional<ProbeOutcome> TakeOutcome() = 0;
};

// Probes on threads of its own and calls `finished` there when a probe is done, whether it
// counts or not; `finished` must only post a notice to the window. A probe that still waits
// on the network when the runner goes is left to end on its own: it owns the file system and
// everything it touches.
std::unique_ptr<ProbeRunner> CreateBackgroundProbeRunner(std::shared_ptr<FileSystem> files,
                                                         std::function<void()> finished);

}  // namespace tarnwick
