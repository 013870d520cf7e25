// One run at a time writes into a folder: a run holds the folder's lock for all its writes,
// so that the configuration file and the installer there are always one run's pair.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace tarnwick {

inline constexpr wchar_t kLockFileName[] = L"~tarnwick.lock";

// How a run waits while another run holds the folder's lock.
struct LockWaiting {
    std::chrono::milliseconds limit{0};  // 0: give up at once
    std::chrono::milliseconds interval{250};
    // Told once, when the lock is found taken and the run starts to wait.
    std::function<void()> announce;
    // Asked before each further attempt; true ends the wait as cancelled.
    std::function<bool()> cancelled;
    // Waits for one interval; the real clock unless a test sets it.
    std::function<void(std::chrono::milliseconds)> sleep;
};

// Takes the lock of `folder` (ending in "\"), waiting as `waiting` says. A lock still taken
// when the wait ends fails with own_error::kFolderBusy.
Result<std::unique_ptr<FolderLock>> LockFolder(FileSystem& files, const std::wstring& folder,
                                               const LockWaiting& waiting);

}  // namespace tarnwick
