#include "server/folder_lock.h"

namespace tarnwick {
namespace {

bool IsTaken(const Error& error) {
    return error.code == win32_error::kSharingViolation ||
           error.code == win32_error::kLockViolation;
}

Error FolderBusy(const std::wstring& folder) {
    return Error{own_error::kFolderBusy,
                 L"In das Verzeichnis \"" + folder +
                     L"\" schreibt gerade ein anderer Tarnwick-Lauf, auf diesem oder einem "
                     L"anderen Rechner"};
}

}  // namespace

Result<std::unique_ptr<FolderLock>> LockFolder(FileSystem& files, const std::wstring& folder,
                                               const Waiting& waiting) {
    std::chrono::milliseconds waited{0};
    for (;;) {
        auto lock = files.TryLock(folder + kLockFileName);
        if (lock.ok() || !IsTaken(lock.error())) return lock;
        if (waited >= waiting.limit) return FolderBusy(folder);
        if (waited.count() == 0 && waiting.announce) waiting.announce(folder);
        if (waiting.cancelled && waiting.cancelled()) return CancelledError();
        SleepOneInterval(waiting);
        waited += waiting.interval;
    }
}

}  // namespace tarnwick
