// Refuses a target folder that is the program's own folder, so that no source is lost.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace tarnwick {

// Fails when `target` is `program`, found by identity, not by spelling. A target that
// cannot be examined fails with the system's reason.
Status RefuseSameFolder(FileSystem& files, const std::wstring& program, const std::wstring& target);

}  // namespace tarnwick
