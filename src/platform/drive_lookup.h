// Which drive a folder lies on, and what a network drive's folder is called on its server:
// a drive letter means something else, or nothing, on every other workstation.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tarnwick {

enum class DriveKind {
    kNetwork,  // a drive letter that the user connected to a share
    kLocal,    // a fixed, removable, optical or RAM drive of this computer
    kOther,    // a "\\server\share" path, or a drive that the system does not know
};

class DriveLookup {
  public:
    virtual ~DriveLookup() = default;
    // The drive of a full folder path such as "X:\…" or "\\server\share\…".
    virtual DriveKind KindOf(const std::wstring& folder) = 0;
    // The "\\server\share\…" name of a folder on a network drive, or nothing where the
    // system cannot tell it.
    virtual std::optional<std::wstring> UniversalName(const std::wstring& folder) = 0;
};

std::shared_ptr<DriveLookup> CreateSystemDriveLookup();

}  // namespace tarnwick
