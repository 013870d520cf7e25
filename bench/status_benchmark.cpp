// Times TarnwickCmd's status against a published 1 GiB installer, in the same run: the
// default status (size and last-write time) against the status that has nothing to compare
// (what status did before it compared: the settings and the folder's files), in the process
// and as whole TarnwickCmd.exe runs; and status --verify against reading the two installers
// once and comparing them, as cmp does; "setup --if-changed" of that current folder
// against status, as whole runs: it must not read the installer either; and status with
// --report= against status alone, as whole runs: writing the workstation's record is one
// small file more.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_installation_win.h"
#include "cmd/status_reader.h"
#include "generated_files_win.h"
#include "platform/code_page.h"
#include "platform/unique_handle_win.h"
#include "scratch_folder_win.h"
#include "server/commands.h"
#include "system_copy_win.h"
#include "timing.h"

namespace {

using namespace tarnwick;

constexpr unsigned long long kInstallerSize = 1ull << 30;
constexpr std::size_t kBlock = 1 << 20;

// Reads both files once, block by block, and compares them: the yardstick for --verify.
bool ReadBothAndCompare(const std::wstring& first, const std::wstring& second) {
    const UniqueFile one(CreateFileW(first.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    const UniqueFile two(CreateFileW(second.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!one || !two) return false;
    const auto a = std::make_unique<char[]>(kBlock);
    const auto b = std::make_unique<char[]>(kBlock);
    for (;;) {
        DWORD readA = 0;
        DWORD readB = 0;
        if (!ReadFile(one.get(), a.get(), kBlock, &readA, nullptr) ||
            !ReadFile(two.get(), b.get(), kBlock, &readB, nullptr) || readA != readB ||
            std::memcmp(a.get(), b.get(), readA) != 0) {
            return false;
        }
        if (readA == 0) return true;
    }
}

// Runs "TarnwickCmd.exe status TarnwickBench App --json" from `folder`, output discarded.
bool RunStatus(const std::wstring& folder) {
    return bench::RunToEnd(L"\"" + folder + L"TarnwickCmd.exe\" status TarnwickBench App --json",
                           CREATE_NO_WINDOW);
}

// The same with "--report=" and `reports`, named without its final "\", which would escape
// the closing quote.
bool RunStatusReport(const std::wstring& folder, const std::wstring& reports) {
    return bench::RunToEnd(L"\"" + folder +
                               L"TarnwickCmd.exe\" status TarnwickBench App --json \"--report=" +
                               reports.substr(0, reports.size() - 1) + L"\"",
                           CREATE_NO_WINDOW);
}

// Removes the records that the runs wrote into `reports`.
void RemoveRecords(const std::wstring& reports) {
    WIN32_FIND_DATAW entry{};
    const UniqueFind search(FindFirstFileW((reports + L"*.json").c_str(), &entry));
    for (bool more = static_cast<bool>(search); more; more = FindNextFileW(search.get(), &entry)) {
        DeleteFileW((reports + entry.cFileName).c_str());
    }
}

// Runs "TarnwickCmd.exe setup … --if-changed" from `folder` into the current `published`,
// named without its final "\", which would escape the closing quote.
bool RunSetupIfChanged(const std::wstring& folder, const std::wstring& published) {
    return bench::RunToEnd(L"\"" + folder +
                               L"TarnwickCmd.exe\" setup TarnwickBench App "
                               L"http://updates.example.invalid/big/ update.ini \"" +
                               published.substr(0, published.size() - 1) + L"\" --if-changed",
                           CREATE_NO_WINDOW);
}

std::wstring BenchFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The settings of a user whose updates come from the published folder.
class PublishedSettings final : public SettingsStore {
  public:
    explicit PublishedSettings(std::wstring folder) : folder_(std::move(folder)) {}
    void Attach(const std::wstring&, const std::wstring&) override {}
    bool IsAttached() const override { return true; }
    Result<std::wstring> ReadSetting(const std::wstring&, const std::wstring& key) override {
        return key == L"LocalUpdateURL" ? folder_ : std::wstring(L"update.ini");
    }
    Status WriteSetting(const std::wstring&, const std::wstring&, const std::wstring&) override {
        return std::nullopt;
    }

  private:
    std::wstring folder_;
};

}  // namespace

int main() {
    const std::wstring program = bench::MakeScratchFolder(L"tarnwick-bench-program");
    const std::wstring published = bench::MakeScratchFolder(L"tarnwick-bench-published");
    const std::wstring nothing = bench::MakeScratchFolder(L"tarnwick-bench-nothing");
    const std::wstring reports = bench::MakeScratchFolder(L"tarnwick-bench-reports");
    const std::wstring installer = L"BigSetup.exe";
    auto files = CreateSystemFileSystem();
    bench::NoSettings noSettings;
    const bool prepared =
        bench::WriteBytes(
            program + L"update.ini",
            "URL=http://updates.example.invalid/big/\r\nServerFileName=BigSetup.exe\r\n") &&
        bench::WriteInstaller(program + installer, kInstallerSize) &&
        SetUpLocalServer(CommandContext{*files, noSettings, AnsiCodePage(), program, published,
                                        L"update.ini", L"http://updates.example.invalid/big/"})
            .succeeded;
    PublishedSettings settings(published);
    const Services services{{}, {}, *files, AnsiCodePage(), program};
    const Services withoutComparison{{}, {}, *files, AnsiCodePage(), nothing};
    auto status = [&](const Services& where, InstallerComparison comparison) {
        const InstallationStatus report = ReadInstallationStatus(where, settings, comparison);
        return report.installerPresent.value_or(false) &&
               (&where != &services || report.installerCurrent.value_or(false));
    };
    std::optional<bench::MedianPair> metadata;
    std::optional<bench::MedianPair> runs;
    std::optional<bench::MedianPair> content;
    std::optional<bench::MedianPair> ifChanged;
    std::optional<bench::MedianPair> reported;
    const std::wstring tool = BenchFolder() + L"..\\bin\\TarnwickCmd.exe";
    if (prepared && CopyFileW(tool.c_str(), (program + L"TarnwickCmd.exe").c_str(), FALSE) &&
        CopyFileW(tool.c_str(), (nothing + L"TarnwickCmd.exe").c_str(), FALSE)) {
        bench::Register(published);
        metadata = bench::MediansOfAlternatingRounds(
            21, [&] { return status(services, InstallerComparison::kMetadata); },
            [&] { return status(withoutComparison, InstallerComparison::kMetadata); });
        runs = bench::MediansOfAlternatingRounds(
            11, [&] { return RunStatus(program); }, [&] { return RunStatus(nothing); });
        ifChanged = bench::MediansOfAlternatingRounds(
            11, [&] { return RunSetupIfChanged(program, published); },
            [&] { return RunStatus(program); });
        reported = bench::MediansOfAlternatingRounds(
            11, [&] { return RunStatusReport(program, reports); },
            [&] { return RunStatus(program); });
        bench::Unregister();
        content = bench::MediansOfAlternatingRounds(
            3, [&] { return status(services, InstallerComparison::kContent); },
            [&] { return ReadBothAndCompare(program + installer, published + installer); });
    }
    for (const std::wstring& folder : {program, published, nothing}) {
        for (const std::wstring& name :
             {installer, std::wstring(L"update.ini"), std::wstring(L"TarnwickCmd.exe")}) {
            DeleteFileW((folder + name).c_str());
        }
    }
    RemoveRecords(reports);
    for (const std::wstring& folder : {program, published, nothing, reports}) {
        RemoveDirectoryW(folder.c_str());
    }
    if (!metadata || !runs || !content || !ifChanged || !reported) {
        std::fprintf(stderr, "the status or the comparison failed\n");
        return 1;
    }
    std::printf("status of a folder that holds a 1 GiB installer, medians\n");
    std::printf("  status %.4f s, status without comparing %.4f s, ratio %.2f\n", metadata->first,
                metadata->second, metadata->first / metadata->second);
    std::printf("  TarnwickCmd.exe status %.3f s, without comparing %.3f s, ratio %.2f\n",
                runs->first, runs->second, runs->first / runs->second);
    std::printf("  TarnwickCmd.exe setup --if-changed %.3f s, status %.3f s, ratio %.2f\n",
                ifChanged->first, ifChanged->second, ifChanged->first / ifChanged->second);
    std::printf("  TarnwickCmd.exe status --report= %.3f s, status %.3f s, ratio %.2f\n",
                reported->first, reported->second, reported->first / reported->second);
    std::printf("  status --verify %.3f s, reading both installers once %.3f s, ratio %.2f\n",
                content->first, content->second, content->first / content->second);
    return 0;
}
