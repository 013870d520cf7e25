// The system's own copy, "cmd /c copy", as the benchmarks' yardstick.
#pragma once

#include <windows.h>

#include <string>

#include "platform/settings_store.h"
#include "platform/unique_handle_win.h"

namespace tarnwick::bench {

inline bool SystemCopy(const std::wstring& source, const std::wstring& target) {
    std::wstring command = L"cmd /c copy /y \"" + source + L"\" \"" + target + L"\" >nul";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    const UniqueHandle thread(process.hThread);
    const UniqueHandle copy(process.hProcess);
    WaitForSingleObject(copy.get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(copy.get(), &code);
    return code == 0;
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
