// The start-up of a window program, timed from its start to its first visible window, for the
// benchmarks run under Windows or Wine.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/unique_handle_win.h"

namespace tarnwick::bench {

// A visible top-level window of class `windowClass` that the process `processId` owns; null
// while there is none.
inline HWND VisibleWindowOf(DWORD processId, const wchar_t* windowClass) {
    struct Search {
        DWORD processId;
        const wchar_t* windowClass;
        HWND found;
    } search{processId, windowClass, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[256] = {};
            if (owner == wanted.processId && IsWindowVisible(window) &&
                GetClassNameW(window, name, 256) > 0 && std::wstring(name) == wanted.windowClass) {
                wanted.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Starts `command` and gives the seconds until it shows a window of class `windowClass`; then
// closes that window as its close box would and waits, untimed, until the program has ended
// with exit code 0. Nothing when no window came within a minute or the program failed.
inline std::optional<double> SecondsToVisibleWindow(std::wstring command,
                                                    const wchar_t* windowClass) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return std::nullopt;
    }
    const UniqueHandle thread(process.hThread);
    const UniqueHandle run(process.hProcess);
    HWND window = nullptr;
    while ((window = VisibleWindowOf(process.dwProcessId, windowClass)) == nullptr &&
           WaitForSingleObject(run.get(), 1) == WAIT_TIMEOUT &&
           std::chrono::steady_clock::now() - start < std::chrono::minutes(1)) {
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(run.get(), 60000) != WAIT_OBJECT_0) {
        TerminateProcess(run.get(), 1);
        return std::nullopt;
    }
    DWORD code = 1;
    GetExitCodeProcess(run.get(), &code);
    if (window == nullptr || code != 0) return std::nullopt;
    return seconds;
}

}  // namespace tarnwick::bench
