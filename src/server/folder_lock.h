// One run at a time writes into a folder: a run holds the folder's lock for all its writes,
// so that the configuration file and the installer there are always one run's pair.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "server/waiting.h"

namespace tarnwick {

inline constexpr wchar_t kLockFileName[] = L"~tarnwick.lock";

// Takes the lock of `folder` (ending in "\"), waiting as `waiting` says. A lock still taken
// when the wait ends fails with own_error::kFolderBusy; a lock file that cannot be used
// fails naming it and what to do.
Result<std::unique_ptr<FolderLock>> LockFolder(FileSystem& files, const std::wstring& folder,
                                               const Waiting& waiting);

// Why the lock file of `folder` keeps writers out, as `error` (of opening or checking it)
// says; nothing when nothing stands at its name and `error` is the folder's own failure.
Status LockFileProblem(FileSystem& files, const std::wstring& folder, const Error& error);

}  // namespace tarnwick
