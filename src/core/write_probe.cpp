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
    const auto leftover = leftovers_.find(folder);
    if (leftover != leftovers_.end()) {
        if (auto failure = files_.RemoveFile(leftover->second)) return failure;
        leftovers_.erase(leftover);
    }
    auto probe = CreateProbeFile(folder);
    if (!probe.ok()) return probe.error();
    if (auto failure = files_.RemoveFile(probe.value())) {
        leftovers_[folder] = probe.value();
        return failure;
    }
    return std::nullopt;
}

}  // namespace tarnwick
