// The folder under the name that other workstations reach it by.
#pragma once

#include <string>

#include "platform/drive_lookup.h"
#include "platform/error.h"

namespace tarnwick {

enum class FolderReach {
    kAsGiven,           // a share's name, or a folder whose drive the system does not know
    kByUniversalName,   // a network drive's folder, renamed to "\\server\share\…"
    kThisComputerOnly,  // a drive of this computer: others reach it only through a share
};

struct ReachableFolder {
    std::wstring folder;  // ends in "\"
    FolderReach reach = FolderReach::kAsGiven;
};

// `folder` (full, ending in "\") as it is to be published and stored. A network drive's
// folder whose share the system cannot name is refused: its drive letter would lead other
// workstations elsewhere or nowhere.
Result<ReachableFolder> FolderForOtherWorkstations(DriveLookup& drives, const std::wstring& folder);

}  // namespace tarnwick
