// The write probe as the window runs it: off the window's thread, one probe at a time, so
// that no window message waits for a slow or unreachable share.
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
    // Starts probing `folder`; does nothing while a probe still runs.
    virtual void Start(const std::wstring& folder) = 0;
    // The probe that finished since the last call, if one did.
    virtual std::optional<ProbeOutcome> TakeOutcome() = 0;
};

// Probes on a thread of its own and calls `finished` there when a probe is done; `finished`
// must only post a notice to the window. A probe that still waits on the network when the
// runner goes is left to end on its own: it owns the file system and everything it touches.
std::unique_ptr<ProbeRunner> CreateBackgroundProbeRunner(std::shared_ptr<FileSystem> files,
                                                         std::function<void()> finished);

}  // namespace tarnwick
