/*
 * Decides by the kind of drive under which name a folder is handed on. Local and other folders go
 * back unchanged, marked with their reach; a network drive's folder goes through UniversalName and
 * NormalizeFolder.
 */
#include "server/shared_folder.h"

#include "server/command_texts.h"
#include "server/target_folder.h"

namespace tarnwick {

Result<ReachableFolder> FolderForOtherWorkstations(DriveLookup& drives,
                                                   const std::wstring& folder) {
    switch (drives.KindOf(folder)) {
        case DriveKind::kLocal:
            return ReachableFolder{folder, FolderReach::kThisComputerOnly};
        case DriveKind::kOther:
            return ReachableFolder{folder, FolderReach::kAsGiven};
        case DriveKind::kNetwork:
            break;
    }
    const auto universal = drives.UniversalName(folder);
    // An empty name counts as none, so it never becomes a folder.
    if (!universal || universal->empty()) {
        return Error{own_error::kNoUniversalName,
                     texts::kNoUniversalNameBefore + folder + texts::kNoUniversalNameAfter};
    }
    return ReachableFolder{NormalizeFolder(*universal), FolderReach::kByUniversalName};
}

}  // namespace tarnwick
