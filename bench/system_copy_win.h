// The system's own copy, "cmd /c copy", as the benchmarks' yardstick, and other programs
// run to their end.
#pragma once

#include <windows.h>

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

inline bool SystemCopy(const std::wstring& source, const std::wstring& target) {
    return RunToEnd(L"cmd /c copy /y \"" + source + L"\" \"" + target + L"\" >nul");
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
