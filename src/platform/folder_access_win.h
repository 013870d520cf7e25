// The Win32 side of FolderAccessReader, open to the tests that build DACLs from SDDL.
#pragma once

#include <windows.h>

#include "platform/folder_access.h"

namespace tarnwick {

// The entries of `dacl`; a null `dacl` is the NULL DACL that lets everyone do everything.
FolderAcl DescribeAcl(const ACL* dacl);

}  // namespace tarnwick
