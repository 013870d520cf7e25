/*
 * Takes a folder's lock, trying again while another run holds it, and words the last failure by
 * its cause. LockFolder settles a busy lock and a cancelled wait itself and leaves other failures
 * to LockFileProblem, which looks at what stands at the lock's path.
 */
#include "server/folder_lock.h"

#include "server/command_texts.h"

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

Status LockFileProblem(FileSystem& files, const std::wstring& folder, const Error& error) {
    const std::wstring path = folder + kLockFileName;
    auto facts = files.FactsOf(path);
    // The kind is asked too, since opening something other than a file can fail with another code.
    if (error.code == own_error::kNotAFile ||
        (facts.ok() && facts.value().kind == EntryKind::kOther)) {
        return Error{own_error::kNotAFile,
                     texts::kLockNotAFileBefore + path + texts::kLockNotAFileAfter};
    }
    // Only a certain absence counts: when the facts cannot be had, the error still names the lock
    // file.
    if (facts.ok() && facts.value().kind == EntryKind::kMissing) return std::nullopt;
    return Error{error.code, texts::kLockUnusableBefore + path + texts::kLockUnusableMiddle +
                                 error.description + texts::kLockUnusableAfter};
}

Result<std::unique_ptr<FolderLock>> LockFolder(FileSystem& files, const std::wstring& folder,
                                               const Waiting& waiting) {
    auto lock = RetryWhileBusy(
        waiting, folder, [&] { return files.TryLock(folder + kLockFileName); },
        [](const Result<std::unique_ptr<FolderLock>>& attempt) {
            return !attempt.ok() && IsTaken(attempt.error());
        });
    if (lock.ok()) return lock;
    if (IsTaken(lock.error())) return FolderBusy(folder);
    // Must come before LockFileProblem, which could report a cancelled wait as an unusable lock
    // file.
    if (lock.error().code == own_error::kCancelled) return lock;
    if (auto problem = LockFileProblem(files, folder, lock.error())) return *problem;
    return lock;
}

}  // namespace tarnwick
