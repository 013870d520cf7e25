#include "core/write_probe.h"

#include "core/texts.h"
#include "server/unique_file.h"

namespace tarnwick {

Result<std::wstring> WriteProbe::CreateProbeFile(const std::wstring& folder) {
    std::wstring path;
    auto file = CreateUniqueFile(files_, folder,
                                 UniqueName{texts::kProbeFileName, L"Dummy~", L".txt"}, path);
    if (!file.ok()) return file.error();
    if (auto failure = file.value()->Close()) return *failure;
    return path;
}

Status WriteProbe::Check(const std::wstring& folder) {
    constexpr std::size_t kShortestFolder = 3;  // "C:\"
    if (!files_.IsFullPath(folder)) {
        return Error{own_error::kNotFullPath,
                     texts::kNotFullPathBefore + folder + texts::kNotFullPathAfter};
    }
    if (folder.size() < kShortestFolder) return SystemError(win32_error::kInvalidName);
    if (auto failure = RemoveLeftover(folder)) return failure;
    auto probe = CreateProbeFile(folder);
    if (!probe.ok()) return probe.error();
    if (auto failure = files_.RemoveFile(probe.value())) {
        const std::lock_guard<std::mutex> lock(leftoversMutex_);
        leftovers_[folder] = probe.value();
        return failure;
    }
    return std::nullopt;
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
    if (auto failure = files_.RemoveFile(leftover)) {
        const std::lock_guard<std::mutex> lock(leftoversMutex_);
        leftovers_.emplace(folder, std::move(leftover));
        return failure;
    }
    return std::nullopt;
}

}  // namespace tarnwick
