#include "app/write_probe.h"

#include <cstdio>
#include <random>

#include "app/texts.h"

namespace tarnwick {
namespace {

constexpr int kNameAttempts = 8;

bool IsTaken(const Error& error) {
    return error.code == win32_error::kFileExists || error.code == win32_error::kAlreadyExists;
}

std::wstring UniqueProbeName() {
    static std::mt19937 generator{std::random_device{}()};
    wchar_t name[32];
    std::swprintf(name, std::size(name), L"Dummy~%08x.txt", static_cast<unsigned>(generator()));
    return name;
}

}  // namespace

Result<std::wstring> WriteProbe::CreateProbeFile(const std::wstring& folder) {
    std::wstring path = folder + texts::kProbeFileName;
    for (int attempt = 0;; ++attempt) {
        auto file = files_.CreateNewFile(path);
        if (file.ok()) {
            if (auto failure = file.value()->Close()) return *failure;
            return path;
        }
        if (!IsTaken(file.error()) || attempt + 1 == kNameAttempts) return file.error();
        path = folder + UniqueProbeName();
    }
}

bool WriteProbe::IsWritable(const std::wstring& folder) {
    constexpr std::size_t kShortestFolder = 3;  // "C:\"
    if (folder.size() < kShortestFolder) return false;
    const auto leftover = leftovers_.find(folder);
    if (leftover != leftovers_.end()) {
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
