// Copies a generated installer of 1 GiB with the extract command and with the system's own
// "copy" command, in the same run, and prints both times and their ratio.
#include <cstdio>
#include <vector>

#include "platform/code_page.h"
#include "platform/settings_store.h"
#include "platform/unique_handle_win.h"
#include "scratch_folder_win.h"
#include "server/commands.h"
#include "timing.h"

namespace {

using namespace tarnwick;

constexpr unsigned long long kInstallerSize = 1ull << 30;
constexpr int kRounds = 3;

// Settings are not touched by extract; this store only fills the context.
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

bool WriteInstaller(const std::wstring& path) {
    const UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return false;
    std::vector<char> block(1 << 20);
    unsigned value = 12345;
    for (char& byte : block) byte = static_cast<char>(value = value * 1103515245 + 12345);
    bool ok = true;
    for (unsigned long long written = 0; ok && written < kInstallerSize; written += block.size()) {
        DWORD count = 0;
        ok = WriteFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &count,
                       nullptr) != 0;
    }
    return ok;
}

bool SystemCopy(const std::wstring& source, const std::wstring& target) {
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

}  // namespace

int main() {
    const std::wstring program = bench::MakeScratchFolder(L"tarnwick-bench-program");
    const std::wstring target = bench::MakeScratchFolder(L"tarnwick-bench-target");
    const std::wstring system = bench::MakeScratchFolder(L"tarnwick-bench-system");
    const std::string config = "ServerFileName=\"BigSetup.exe\"\r\n";
    {
        const UniqueFile file(CreateFileW((program + L"update.ini").c_str(), GENERIC_WRITE, 0,
                                          nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD count = 0;
        WriteFile(file.get(), config.data(), static_cast<DWORD>(config.size()), &count, nullptr);
    }
    if (!WriteInstaller(program + L"BigSetup.exe")) {
        std::fprintf(stderr, "could not write the 1 GiB installer\n");
        return 1;
    }

    auto files = CreateSystemFileSystem();
    NoSettings settings;
    const CommandContext context{*files, settings,      AnsiCodePage(),           program,
                                 target, L"update.ini", L"http://unused.invalid/"};
    const auto medians = bench::MediansOfAlternatingRounds(
        kRounds, [&] { return ExtractInstaller(context).succeeded; },
        [&] { return SystemCopy(program + L"BigSetup.exe", system + L"BigSetup.exe"); });
    DeleteFileW((program + L"BigSetup.exe").c_str());
    DeleteFileW((program + L"update.ini").c_str());
    DeleteFileW((target + L"BigSetup.exe").c_str());
    DeleteFileW((system + L"BigSetup.exe").c_str());
    RemoveDirectoryW(program.c_str());
    RemoveDirectoryW(target.c_str());
    RemoveDirectoryW(system.c_str());
    if (!medians) {
        std::fprintf(stderr, "a copy failed\n");
        return 1;
    }
    const double tarnwick = medians->first;
    const double cmd = medians->second;
    std::printf("1 GiB installer, median of %d rounds\n", kRounds);
    std::printf("  extract command:     %.3f s\n", tarnwick);
    std::printf("  cmd /c copy:         %.3f s\n", cmd);
    std::printf("  ratio extract/copy:  %.3f\n", tarnwick / cmd);
    return 0;
}
