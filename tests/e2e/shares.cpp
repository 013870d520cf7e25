#include "e2e/shares.h"

#include <algorithm>
#include <cstdlib>

#include "platform/unique_handle_win.h"

namespace tarnwick::e2e {
namespace {

// Whether a new file can be made in the share now.
bool CanCreateIn(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\~read-only-probe.tmp";
    UniqueFile file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return static_cast<bool>(file);
}

}  // namespace

ReadOnlyLanShare::ReadOnlyLanShare() {
    const wchar_t* unixPath = _wgetenv(L"TARNWICK_READ_ONLY_SWITCH");
    if (unixPath == nullptr || unixPath[0] != L'/' || !Share(kLanShare)) return;
    switch_ = L"Z:" + std::wstring(unixPath);
    std::replace(switch_.begin(), switch_.end(), L'/', L'\\');
    UniqueFile file(CreateFileW(switch_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    file.reset();
    active_ = !CanCreateIn(kLanShare);
}

ReadOnlyLanShare::~ReadOnlyLanShare() {
    if (!switch_.empty()) DeleteFileW(switch_.c_str());
}

}  // namespace tarnwick::e2e
