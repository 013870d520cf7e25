// Programs of the Linux side as yardsticks where Windows has none (cmp), for the benchmarks
// run under Wine. Wine starts such a program as it is but gives no handle to wait on: the
// shell leaves the exit code in a marker file, and the wait ends when the marker appears.
#pragma once

#include <windows.h>

#include <string>

#include "platform/unique_handle_win.h"

namespace tarnwick::bench {

// The path of a Windows path on the Linux side; empty where no Wine runs.
inline std::string LinuxPath(const std::wstring& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    // Through void*: the export's own type is not FARPROC's.
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return std::string();
    char* converted = convert(path.c_str());
    if (converted == nullptr) return std::string();
    std::string named = converted;
    HeapFree(GetProcessHeap(), 0, converted);
    return named;
}

// Runs `script` (no double quotes in it) with the Linux side's /bin/sh to its end; true when
// it ended with exit code 0. `marker` is a Windows path that nothing else uses.
inline bool RunLinuxShellToEnd(const std::string& script, const std::wstring& marker) {
    const std::string markerPath = LinuxPath(marker);
    if (markerPath.empty()) return false;
    DeleteFileW(marker.c_str());
    // Written aside and renamed, so that the marker appears with its content.
    const std::string line = "sh -c \"" + script + "; echo $? >'" + markerPath + ".part' && mv '" +
                             markerPath + ".part' '" + markerPath + "'\"";
    std::wstring command(line.begin(), line.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    const UniqueHandle thread(process.hThread);
    const UniqueHandle run(process.hProcess);
    // At most ten minutes, as a 1 GiB file takes seconds.
    for (int waited = 0; waited < 600000; ++waited) {
        if (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
            const UniqueFile file(CreateFileW(marker.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
            char code[2] = {};
            DWORD read = 0;
            const bool ok = file && ReadFile(file.get(), code, 2, &read, nullptr) && read == 2 &&
                            code[0] == '0' && code[1] == '\n';
            DeleteFileW(marker.c_str());
            return ok;
        }
        Sleep(1);
    }
    return false;
}

}  // namespace tarnwick::bench
