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
    auto lock = RetryWhileBusy(
        waiting, folder, [&] { return files.TryLock(folder + kLockFileName); },
        [](const Result<std::unique_ptr<FolderLock>>& attempt) {
            return !attempt.ok() && IsTaken(attempt.error());
        });
    if (!lock.ok() && IsTaken(lock.error())) return FolderBusy(folder);
    return lock;
}

}  // namespace tarnwick
