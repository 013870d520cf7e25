/*
 * Tests whether a folder is writable by creating a uniquely named file in it and deleting that
 * file again; the folder counts as writable only when both steps succeed.
 */
#include "app/write_probe.h"

#include "app/texts.h"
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

bool WriteProbe::IsWritable(const std::wstring& folder) {
    constexpr std::size_t kShortestFolder = 3;  // "C:\"
    if (folder.size() < kShortestFolder) return false;
    const auto leftover = leftovers_.find(folder);
    if (leftover != leftovers_.end()) {
        // RemoveFile returns a failure, so true here means the old probe is still there: no second
        // one is put beside it, and its entry stays for the next call.
        if (files_.RemoveFile(leftover->second)) return false;
        leftovers_.erase(leftover);
    }
    auto probe = CreateProbeFile(folder);
    if (!probe.ok()) return false;
    if (files_.RemoveFile(probe.value())) {
        leftovers_[folder] = probe.value();
        return false;
    }
    return true;
}

}  // namespace tarnwick
