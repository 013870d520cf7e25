#include "core/write_probe.h"

#include "core/texts.h"
#include "server/unique_file.h"

namespace tarnwick {
namespace {

bool IsGone(const Error& error) {
    return error.code == win32_error::kFileNotFound || error.code == win32_error::kPathNotFound;
}

}  // namespace

Status WriteProbe::Check(const std::wstring& folder) {
    constexpr std::size_t kShortestFolder = 3;  // "C:\"
    if (!files_.IsFullPath(folder)) {
        return Error{own_error::kNotFullPath,
                     texts::kNotFullPathBefore + folder + texts::kNotFullPathAfter};
    }
    if (folder.size() < kShortestFolder) return SystemError(win32_error::kInvalidName);
    if (auto failure = RemoveLeftover(folder)) return failure;
    // The probe file goes with its handle, so that no failure from here on, and no end of the
    // process while a slow share answers, leaves it behind.
    std::wstring path;
    auto file =
        CreateUniqueFile(files_, folder, UniqueName{texts::kProbeFileName, L"Dummy~", L".txt"},
                         path, FileLifetime::kUntilClosed);
    if (!file.ok()) return file.error();
    Status closed = file.value()->Close();
    file.value().reset();
    Status kept = RemoveIfKept(folder, path);
    return closed ? closed : kept;
}

Status WriteProbe::RemoveIfKept(const std::wstring& folder, const std::wstring& path) {
    auto facts = files_.FactsOf(path);
    if (facts.ok() && facts.value().kind == EntryKind::kMissing) return std::nullopt;
    Status failure = files_.RemoveFile(path);
    if (!failure || IsGone(*failure)) return std::nullopt;
    const std::lock_guard<std::mutex> lock(leftoversMutex_);
    leftovers_[folder] = path;
    return failure;
}

// The file system is not touched under the lock: a slow share must not hold up the probes
// of other folders.
Status WriteProbe::RemoveLeftover(const std::wstring& folder) {
    std::wstring leftover;
    {
        const std::lock_guard<std::mutex> lock(leftoversMutex_);
        const auto found = leftovers_.find(folder);
        if (found == leftovers_.end()) return std::nullopt;
        leftover = std::move(found->second);
        leftovers_.erase(found);
    }
    Status failure = files_.RemoveFile(leftover);
    if (failure && !IsGone(*failure)) {
        const std::lock_guard<std::mutex> lock(leftoversMutex_);
        leftovers_.emplace(folder, std::move(leftover));
        return failure;
    }
    return std::nullopt;
}

}  // namespace tarnwick
