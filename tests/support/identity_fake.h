// A stand-in for the system's computer and user names.
#pragma once

#include <optional>
#include <string>

#include "platform/workstation_identity.h"

namespace tarnwick::testing {

class FakeIdentityReader final : public IdentityReader {
  public:
    Result<WorkstationIdentity> Read() override {
        if (failure) return *failure;
        return names;
    }

    WorkstationIdentity names{L"PC-0815", L"CONTOSO\\alice"};
    std::optional<Error> failure;  // what reading the names fails with, if it does
};

}  // namespace tarnwick::testing
