#include "server/staged_file.h"

#include "server/unique_file.h"

namespace tarnwick {
namespace {

// The temporary file that a staged write fills before it moves it into place.
Result<std::unique_ptr<OutputFile>> CreateTemporary(FileSystem& files, const std::wstring& folder,
                                                    std::wstring& path) {
    return CreateUniqueFile(files, folder, UniqueName{L"", L"~tarnwick", L".tmp"}, path);
}

Status FinishStaged(FileSystem& files, const std::wstring& temporary, const std::wstring& final,
                    Status failure) {
    if (!failure) failure = files.MoveIntoPlace(temporary, final);
    if (failure) files.RemoveFile(temporary);
    return failure;
}

}  // namespace

Status WriteStaged(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                   const std::function<Status(OutputFile&)>& write) {
    std::wstring temporary;
    auto file = CreateTemporary(files, folder, temporary);
    if (!file.ok()) return file.error();
    Status failure = write(*file.value());
    // A file that may not be wholly on the medium does not count as complete.
    if (!failure) failure = file.value()->Flush();
    // The file is closed before it is moved or removed, also when writing failed.
    Status closed = file.value()->Close();
    file.value().reset();
    if (!failure) failure = closed;
    return FinishStaged(files, temporary, folder + name, failure);
}

Status CopyStaged(FileSystem& files, const std::wstring& source, const std::wstring& folder,
                  const std::wstring& name) {
    std::wstring temporary;
    auto reservation = CreateTemporary(files, folder, temporary);
    if (!reservation.ok()) return reservation.error();
    Status failure = reservation.value()->Close();
    reservation.value().reset();
    if (!failure) failure = files.CopyWholeFile(source, temporary);
    return FinishStaged(files, temporary, folder + name, failure);
}

}  // namespace tarnwick
