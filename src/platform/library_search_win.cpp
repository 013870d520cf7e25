#include <windows.h>

#include "platform/library_search.h"

namespace tarnwick {

void LoadLibrariesFromSystemFolderOnly() {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Also takes the current folder out of the search of older calls.
    SetDllDirectoryW(L"");
}

}  // namespace tarnwick
