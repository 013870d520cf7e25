// Files written into the target folder reach their final name only when complete: they are
// written to a temporary file in the same folder and then moved into place. On failure the
// temporary file is removed and an earlier file of the final name stays as it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tarnwick {

// Writes `folder` + `name` through `write`.
Status WriteStaged(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                   const std::function<Status(OutputFile&)>& write);

// Copies the whole file `source` to `folder` + `name`, telling `progress` how far it is.
Status CopyStaged(FileSystem& files, const std::wstring& source, const std::wstring& folder,
                  const std::wstring& name, const CopyProgress& progress);

// The temporary files that runs killed before their end left in `folder`. Only a run that
// holds the folder's lock may remove them: no live run is writing one then.
Result<std::vector<std::wstring>> FindLeftovers(FileSystem& files, const std::wstring& folder);
// Removes them as far as it can; a file that resists stays for a later run.
Status RemoveLeftovers(FileSystem& files, const std::wstring& folder);

}  // namespace tarnwick
