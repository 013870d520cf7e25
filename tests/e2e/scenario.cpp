/*
 * Gives each test a program folder with its own copies of the executables and a registry branch
 * under a maker name ending in a random number, so that runs don't meet each other's keys. The
 * install and setting helpers write below that maker, and Arguments passes the same name to the
 * started process. The keys go in the destructor, whether the test passed or failed.
 */
#include "e2e/scenario.h"

#include <sddl.h>

#include <filesystem>
#include <random>

#include "platform/error.h"

namespace tarnwick::e2e {

// Keeps the final backslash, so callers append a file name directly: C:\out\driver.exe gives
// C:\out\.
std::wstring DriverFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// kNoInstallerCode has bit 29 set, which Windows reserves for application-defined codes, so it
// can't collide with a system error.
std::wstring Reason(DWORD code) {
    return code == kNoInstallerCode ? kNoInstallerReason : DescribeSystemError(code);
}

Scenario::Scenario() : maker_(L"TarnwickE2E" + std::to_wstring(std::random_device()())) {
    for (const wchar_t* program : {L"Tarnwick.exe", L"TarnwickCmd.exe"}) {
        std::filesystem::copy_file(DriverFolder() + program, program_.Native(program));
    }
}

Scenario::~Scenario() { RemoveRegistryKeys(); }

void Scenario::RemoveRegistryKeys() {
    const std::wstring makerKey = L"Software\\" + maker_;
    // RegDeleteTreeW takes no view flag, so the 64-bit or 32-bit view is chosen by the handle it
    // works from. Results are ignored because a test may have written to neither.
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        UniqueKey software;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | view,
                          software.put()) == ERROR_SUCCESS) {
            RegDeleteTreeW(software.get(), maker_.c_str());
        }
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, makerKey.c_str());
}

std::wstring Scenario::ApplicationKeyPath() const {
    return L"Software\\" + maker_ + L"\\" + kApplication;
}

std::wstring Scenario::SettingsKeyPath() const { return ApplicationKeyPath() + L"\\Settings"; }

// A failed ASSERT_EQ returns from this helper only; the calling test runs on.
void Scenario::StoreInstalled(DWORD type, const void* data, DWORD size, REGSAM view) {
    UniqueKey key;
    const std::wstring path = ApplicationKeyPath() + L"\\General";
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view,
                              nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(
        RegSetValueExW(key.get(), L"Installed", 0, type, static_cast<const BYTE*>(data), size),
        ERROR_SUCCESS);
}

void Scenario::Install(const std::wstring& value, REGSAM view) {
    // The size is in bytes and counts the terminator: L"1" gives (1 + 1) * 2 = 4.
    StoreInstalled(REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)),
                   view);
}

void Scenario::InstallNumber(DWORD value) { StoreInstalled(REG_DWORD, &value, sizeof(value)); }

void Scenario::StoreSetting(const std::wstring& name, const std::wstring& value) {
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKeyPath().c_str(), name.c_str(), REG_SZ,
                        value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
}

// Store settings before calling this, as StoreSetting fails afterwards.
void Scenario::LockSettings() {
    UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyPath().c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    // Everyone may read the key, change its permissions and delete it; nobody may set values.
    UniqueAny<LocalMemoryTraits<PSECURITY_DESCRIPTOR>> descriptor;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;KRWDSD;;;WD)", SDDL_REVISION_1, descriptor.put(), nullptr));
    EXPECT_EQ(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor.get()),
              ERROR_SUCCESS);
}

// Whatever its length: a folder may be as long as Windows' longest path.
std::optional<std::wstring> Scenario::Setting(const std::wstring& name) const {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKeyPath().c_str(), name.c_str(), RRF_RT_REG_SZ,
                     nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // One spare character guarantees a terminator: for "abc", 8 reported bytes give 8 / 2 + 1 = 5
    // characters, and the final resize cuts them to 3.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKeyPath().c_str(), name.c_str(), RRF_RT_REG_SZ,
                     nullptr, value.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(value.find(L'\0'));
    return value;
}

std::wstring Scenario::Arguments() const {
    return maker_ + L" \"" + kApplication + L"\" " + kDefaultUrl + L" " + kConfigName;
}

std::unique_ptr<TarnwickProcess> Scenario::Start(const std::wstring& arguments) {
    return std::make_unique<TarnwickProcess>(program_.Path() + L"Tarnwick.exe", arguments);
}

// The registry record and both files must exist before the process starts. A missing window is
// recorded as a failure, but the process is still returned, so callers that need the window check
// it themselves.
std::unique_ptr<TarnwickProcess> Scenario::StartWindow(const std::string& config) {
    Install(L"1");
    program_.Write(kConfigName, config);
    program_.Write(kInstallerName, kInstallerBytes);
    auto process = Start(Arguments());
    EXPECT_NE(process->WaitForWindow(), nullptr) << "the window did not appear";
    return process;
}

// Relies on Path ending in a backslash, since it drops the last character unchecked.
std::wstring Scenario::TypedTarget() const {
    const std::wstring path = target_.Path();
    return path.substr(0, path.size() - 1);
}

}  // namespace tarnwick::e2e
