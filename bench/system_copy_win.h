// The system's own copy, "cmd /c copy", as the benchmarks' yardstick, and other programs
// run to their end, also measuring the most memory they held.
#pragma once

#include <windows.h>
// After windows.h:
#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/settings_store.h"
#include "platform/unique_handle_win.h"

namespace tarnwick::bench {

// Runs `command` to its end; true when it ended with exit code 0.
inline bool RunToEnd(std::wstring command, DWORD flags = 0) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    const UniqueHandle thread(process.hThread);
    const UniqueHandle run(process.hProcess);
    WaitForSingleObject(run.get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(run.get(), &code);
    return code == 0;
}

// Runs `command` to its end as RunToEnd does and gives the most memory its process held at
// once (its peak working set); nothing when it did not end with exit code 0. The peak is asked
// for every few milliseconds while the process runs, as Wine tells it of a live process only.
inline std::optional<std::size_t> PeakMemoryOfRun(std::wstring command, DWORD flags = 0) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &startup, &process)) {
        return std::nullopt;
    }
    const UniqueHandle thread(process.hThread);
    const UniqueHandle run(process.hProcess);
    std::size_t peak = 0;
    auto look = [&] {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        if (GetProcessMemoryInfo(run.get(), &counters, sizeof(counters))) {
            peak = std::max<std::size_t>(peak, counters.PeakWorkingSetSize);
        }
    };
    while (WaitForSingleObject(run.get(), 5) == WAIT_TIMEOUT) look();
    look();
    DWORD code = 1;
    GetExitCodeProcess(run.get(), &code);
    if (code != 0 || peak == 0) return std::nullopt;
    return peak;
}

// `flags` start cmd as the program it is measured against is started: under Wine a console
// program started with CREATE_NO_WINDOW waits about 0.1 s for a console of its own, where one
// that shares the benchmark's console does not.
inline bool SystemCopy(const std::wstring& source, const std::wstring& target, DWORD flags = 0) {
    return RunToEnd(L"cmd /c copy /y \"" + source + L"\" \"" + target + L"\" >nul", flags);
}

// Settings that the benchmarked commands may write and nobody reads.
class NoSettings final : public SettingsStore {
  public:
    void Attach(const std::wstring&, const std::wstring&) override {}
    bool IsAttached() const override { return true; }
    Result<std::wstring> ReadSetting(const std::wstring&, const std::wstring&) override {
        return std::wstring();
    }
    Status WriteSetting(const std::wstring&, const std::wstring&, const std::wstring&) override {
        return std::nullopt;
    }
};

}  // namespace tarnwick::bench
