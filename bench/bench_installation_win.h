// The installation record and settings of the application "TarnwickBench App" that the
// benchmarks run TarnwickCmd.exe for, under Windows or Wine.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "platform/unique_handle_win.h"

namespace tarnwick::bench {

inline constexpr wchar_t kMaker[] = L"TarnwickBench";

// The installation record and the settings of a user whose updates come from `folder`.
inline void Register(const std::wstring& folder) {
    UniqueKey general;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\TarnwickBench\\App\\General", 0, nullptr, 0,
                    KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, general.put(), nullptr);
    RegSetValueExW(general.get(), L"Installed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"),
                   2 * sizeof(wchar_t));
    UniqueKey settings;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\TarnwickBench\\App\\Settings", 0, nullptr, 0,
                    KEY_SET_VALUE, nullptr, settings.put(), nullptr);
    for (const auto& [name, value] :
         {std::pair{L"LocalUpdateURL", folder},
          std::pair{L"UpdaterConfigFile", std::wstring(L"update.ini")}}) {
        RegSetValueExW(settings.get(), name, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
}

inline void Unregister() {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TarnwickBench");
    UniqueKey software;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                      software.put()) == ERROR_SUCCESS) {
        RegDeleteTreeW(software.get(), kMaker);
    }
}

}  // namespace tarnwick::bench
