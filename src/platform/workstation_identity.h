// Who runs Tarnwick on which computer, as the system itself names them, for a workstation's
// record in a report folder. Never taken from environment variables, which anyone can set.
#pragma once

#include <memory>
#include <string>

#include "platform/error.h"

namespace tarnwick {

struct WorkstationIdentity {
    std::wstring computer;  // the computer's NetBIOS name
    std::wstring user;      // the logged-on user as "DOMAIN\name"
};

class IdentityReader {
  public:
    virtual ~IdentityReader() = default;
    virtual Result<WorkstationIdentity> Read() = 0;
};

// The names this system gives the computer and the user running this process.
std::shared_ptr<IdentityReader> CreateSystemIdentityReader();

}  // namespace tarnwick
