// Files written into the target folder reach their final name only when complete: they are
// written to a temporary file in the same folder and then moved into place. On failure the
// temporary file is removed and an earlier file of the final name stays as it was.
#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"

namespace tarnwick {

// Writes `folder` + `name` through `write`.
Status WriteStaged(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                   const std::function<Status(OutputFile&)>& write);

// Copies the whole file `source` to `folder` + `name`.
Status CopyStaged(FileSystem& files, const std::wstring& source, const std::wstring& folder,
                  const std::wstring& name);

}  // namespace tarnwick
