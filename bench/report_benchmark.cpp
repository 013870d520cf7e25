// Times the overview of a report folder against a minimal Win32 program that opens and reads
// each of the same files once, in the same run: 10,000 records in a local folder and on
// \\slowserver\updates (where the share exists); and, to tell where the time goes, the
// overview's folder reader alone (no parsing) against the same. Then the peak memory of the
// overview of 100,000 records. report_benchmark [ANZAHL] makes ANZAHL records instead of 10,000
// (and ten times as many for the memory), for a quick try.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/unique_handle_win.h"
#include "report/overview.h"
#include "scratch_folder_win.h"
#include "timing.h"

namespace {

using namespace tarnwick;

constexpr int kRounds = 5;

std::string RecordText(int number, const std::string& reportedAt) {
    const std::string computer = "PC" + std::to_string(number);
    const std::string user = "user" + std::to_string(number);
    return R"({"installed":true,"localUpdateURL":"\\\\srv\\updates\\","updaterConfigFile":)"
           R"("update.ini","configFilePresent":true,"installerFileName":"setup.exe",)"
           R"("installerPresent":true,"temporaryFiles":[],"installerCurrent":)" +
           std::string(number % 10 == 0 ? "false" : "true") +
           R"(,"configCurrent":true,"configFileUnreadable":null,"lockFileProblem":null,)"
           R"("temporaryFilesKept":[],"installerVersion":"2.5.0.17",)"
           R"("publishedInstallerVersion":"2.5.0.17","installerSigner":"CN=Example Software )"
           R"(GmbH, O=Example Software GmbH, C=DE","publishedInstallerSignature":null,)"
           R"("folderWritableByUsers":false,"computer":")" +
           computer + R"(","user":"FIRMA\\)" + user + R"(","reportedAt":")" + reportedAt +
           R"(","tarnwickVersion":"1.0.0","schema":1})";
}

std::string Now() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}

bool MakeRecords(const std::wstring& folder, int count) {
    const std::string now = Now();
    for (int number = 0; number < count; ++number) {
        const std::wstring name =
            L"user" + std::to_wstring(number) + L"@PC" + std::to_wstring(number) + L".json";
        const UniqueFile file(CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        const std::string text = RecordText(number, now);
        DWORD written = 0;
        if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                                nullptr)) {
            return false;
        }
    }
    return true;
}

void RemoveFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") DeleteFileW((folder + name).c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// The yardstick: list the folder, open and read each file once, close it.
bool ReadEachFileOnce(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    const UniqueFind search(FindFirstFileW((folder + L"*").c_str(), &entry));
    if (!search) return false;
    std::vector<char> buffer(64 * 1024 + 1);
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const UniqueFile file(CreateFileW((folder + entry.cFileName).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                          nullptr));
        DWORD read = 0;
        if (!file || !ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read,
                               nullptr)) {
            return false;
        }
    } while (FindNextFileW(search.get(), &entry));
    return true;
}

// The file work of the overview alone: the folder reader lists the folder, opens each file
// with the checks it makes (no link, folder, device or pipe; a link's final path) and reads
// it to its end; nothing is parsed or judged.
bool ReadThroughFolderReader(FileSystem& files, const std::wstring& folder) {
    auto reader = files.OpenFolder(folder);
    if (!reader.ok()) return false;
    std::vector<char> buffer(64 * 1024 + 1);
    for (;;) {
        auto entry = reader.value()->Next();
        if (!entry.ok()) return false;
        if (!entry.value()) return true;
        if (entry.value()->kind != EntryKind::kFile) continue;
        auto file = reader.value()->OpenFile(entry.value()->name);
        if (!file.ok()) return false;
        for (;;) {
            auto count = file.value()->Read(buffer.data(), buffer.size());
            if (!count.ok()) return false;
            if (count.value() == 0) break;
        }
    }
}

bool MakeOverview(FileSystem& files, const std::wstring& folder, std::size_t expected) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const JudgingRules rules{ticks / 10000000 - 11644473600, 7};
    auto overview = ReadReportFolder(files, folder, rules);
    return overview.ok() && overview.value().pairs.size() == expected;
}

void Compare(const wchar_t* where, const std::wstring& folder, int count) {
    const auto files = CreateSystemFileSystem();
    if (!MakeRecords(folder, count)) {
        std::wprintf(L"%ls: records could not be written\n", where);
        return;
    }
    const auto medians = bench::MediansOfAlternatingRounds(
        kRounds, [&] { return MakeOverview(*files, folder, static_cast<std::size_t>(count)); },
        [&] { return ReadEachFileOnce(folder); });
    const auto reading = bench::MediansOfAlternatingRounds(
        kRounds, [&] { return ReadThroughFolderReader(*files, folder); },
        [&] { return ReadEachFileOnce(folder); });
    if (!medians || !reading) {
        std::wprintf(L"%ls: a run failed\n", where);
    } else {
        std::wprintf(
            L"report of %d records, %ls: %.3f s; opening and reading each once: %.3f s; "
            L"%.2f x\n",
            count, where, medians->first, medians->second, medians->first / medians->second);
        std::wprintf(
            L"  of which the folder reader alone (listing, opening with its checks, "
            L"reading): %.3f s; opening and reading each once: %.3f s; %.2f x\n",
            reading->first, reading->second, reading->first / reading->second);
    }
    std::fflush(stdout);  // each figure as it is measured: the whole run takes a while
    RemoveFolder(folder);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int count = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 10000;
    if (count <= 0) return 2;
    Compare(L"local folder", bench::MakeScratchFolder(L"tarnwick-report-bench"), count);
    const std::wstring slow =
        L"\\\\slowserver\\updates\\report-bench-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    if (CreateDirectoryW(slow.substr(0, slow.size() - 1).c_str(), nullptr)) {
        Compare(L"\\\\slowserver", slow, count);
    } else {
        std::wprintf(L"no \\\\slowserver\\updates (scripts/test-shares.sh): skipped\n");
    }

    // Peak memory: the overview of ten times as many records, after a baseline of the
    // process before it.
    const std::wstring many = bench::MakeScratchFolder(L"tarnwick-report-memory");
    if (!MakeRecords(many, 10 * count)) return 1;
    PROCESS_MEMORY_COUNTERS_EX before{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&before),
                         sizeof before);
    const auto files = CreateSystemFileSystem();
    const bool made = MakeOverview(*files, many, static_cast<std::size_t>(10 * count));
    PROCESS_MEMORY_COUNTERS_EX after{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&after),
                         sizeof after);
    std::wprintf(L"report of %d records: %ls; peak private memory %.1f MiB (%.1f MiB before)\n",
                 10 * count, made ? L"made" : L"FAILED",
                 static_cast<double>(after.PeakPagefileUsage) / (1 << 20),
                 static_cast<double>(before.PeakPagefileUsage) / (1 << 20));
    RemoveFolder(many);
    return made ? 0 : 1;
}
