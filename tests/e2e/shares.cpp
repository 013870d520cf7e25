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

// Creates the switch file that the Unix path in `variable` names, through Z:, Wine's drive
// for "/"; its Windows path, or the empty text when it could not be made.
std::wstring TurnOnSwitch(const wchar_t* variable) {
    const wchar_t* unixPath = _wgetenv(variable);
    if (unixPath == nullptr || unixPath[0] != L'/') return L"";
    std::wstring path = L"Z:" + std::wstring(unixPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? path : L"";
}

}  // namespace

ReadOnlyLanShare::ReadOnlyLanShare() {
    if (!Share(kLanShare)) return;
    switch_ = TurnOnSwitch(L"TARNWICK_READ_ONLY_SWITCH");
    active_ = !switch_.empty() && !CanCreateIn(kLanShare);
}

StalledListing::StalledListing() {
    if (!Share(kStalledShare)) return;
    switch_ = TurnOnSwitch(L"TARNWICK_STALL_SWITCH");
    active_ = !switch_.empty();
}

void StalledListing::Release() {
    if (!switch_.empty()) DeleteFileW(switch_.c_str());
    switch_.clear();
}

ReadOnlyLanShare::~ReadOnlyLanShare() {
    if (!switch_.empty()) DeleteFileW(switch_.c_str());
}

}  // namespace tarnwick::e2e
