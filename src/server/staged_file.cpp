#include "server/staged_file.h"

#include <cstdio>
#include <random>

namespace tarnwick {
namespace {

constexpr int kNameAttempts = 16;

std::wstring TemporaryName(std::mt19937& generator) {
    wchar_t name[32];
    std::swprintf(name, std::size(name), L"~tarnwick%08x.tmp", static_cast<unsigned>(generator()));
    return name;
}

// Creates a new temporary file in `folder`, under a name that nothing else uses.
Result<std::unique_ptr<OutputFile>> CreateTemporary(FileSystem& files, const std::wstring& folder,
                                                    std::wstring& path) {
    std::random_device seed;
    std::mt19937 generator(seed());
    for (int attempt = 0;; ++attempt) {
        path = folder + TemporaryName(generator);
        auto file = files.CreateNewFile(path);
        const bool taken = !file.ok() && (file.error().code == win32_error::kFileExists ||
                                          file.error().code == win32_error::kAlreadyExists);
        if (!taken || attempt + 1 == kNameAttempts) return file;
    }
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
