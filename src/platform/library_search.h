// Where the process looks for libraries that it loads while it runs.
#pragma once

namespace tarnwick {

// Restricts the search to the system folder, so that a library planted beside the program
// (started from a share or a download folder) or in the current folder is never loaded.
// Called first thing, before anything loads a library.
void LoadLibrariesFromSystemFolderOnly();

}  // namespace tarnwick
