// Times the checks of what is published, each beside its yardstick in the same run, as whole
// runs of the TarnwickCmd.exe and Tarnwick.exe built beside this program:
// - extract of a signed installer into an empty folder, against "cmd /c copy" with its flush
//   and against the system's signature check alone (system_check.exe): the copy and the check
//   run side by side, so the extract should cost about the longer of the two;
// - status --verify of a signed installer, against the system's check of the published file;
// - setup --if-changed of a current folder, which compares every byte, against cmp of the two
//   installers on the Linux side (under Wine only);
// - extract of an unsigned installer and set-up of a large configuration file, against
//   "cmd /c copy" with its flush;
// - TarnwickCmd.exe --version and status --json of a signed installer, against a console hello;
// - the window's start-up to its visible window, against a bare window with the same manifest,
//   common controls, COM and shell;
// - the peak memory of set-up, a signed extract and status --verify, against "cmd /c copy" of
//   the same installer.
// Where an earlier build's TarnwickCmdBefore.exe lies beside the installers, also this build
// against it: status with and without --verify, /?, and extract of both installers.
//
// Arguments: the program folder that holds BigSetup.exe (signed), BigUnsigned.exe (the same
// file unsigned) and perhaps TarnwickCmdBefore.exe; the size of the configuration file in MB
// (100 by default). Every file is read once before each series, so that both sides run with a
// warm page cache.
#include <windows.h>
// After windows.h:
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_installation_win.h"
#include "generated_files_win.h"
#include "linux_side_win.h"
#include "platform/file_system.h"
#include "platform/installer_examiner.h"
#include "platform/unique_handle_win.h"
#include "scratch_folder_win.h"
#include "system_copy_win.h"
#include "timing.h"
#include "window_start_win.h"

namespace {

using namespace tarnwick;

constexpr int kLongRounds = 5;
constexpr int kShortRounds = 21;
constexpr wchar_t kSigned[] = L"BigSetup.exe";
constexpr wchar_t kUnsigned[] = L"BigUnsigned.exe";
constexpr wchar_t kAfter[] = L"TarnwickCmd.exe";
constexpr wchar_t kBefore[] = L"TarnwickCmdBefore.exe";
constexpr wchar_t kWindow[] = L"Tarnwick.exe";
constexpr wchar_t kLargeConfig[] = L"large.ini";
constexpr wchar_t kSmallInstaller[] = L"Small.exe";
constexpr char kUrl[] = "http://updates.example.invalid/big/";

struct CryptProviderTraits {
    using Handle = HCRYPTPROV;
    static Handle Invalid() { return 0; }
    static void Close(Handle provider) { CryptReleaseContext(provider, 0); }
};

struct CryptHashTraits {
    using Handle = HCRYPTHASH;
    static Handle Invalid() { return 0; }
    static void Close(Handle hash) { CryptDestroyHash(hash); }
};

// Reads the file once, block by block, handing each block to `take`, which returns false
// when it fails.
template <typename Take>
bool ReadThrough(const std::wstring& path, Take take) {
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    constexpr DWORD kBlock = 1 << 20;
    const auto block = std::make_unique<BYTE[]>(kBlock);
    DWORD read = 0;
    while (ReadFile(file.get(), block.get(), kBlock, &read, nullptr) && read > 0) {
        if (!take(block.get(), read)) return false;
    }
    return read == 0;
}

// Reads the file once, so that the runs after it find it in the page cache.
bool ReadThrough(const std::wstring& path) {
    return ReadThrough(path, [](const BYTE*, DWORD) { return true; });
}

// Reads the file once and hashes it with the system's SHA-256, the work that verifying its
// signature cannot do without.
bool HashThrough(const std::wstring& path) {
    UniqueAny<CryptProviderTraits> provider;
    UniqueAny<CryptHashTraits> hash;
    return CryptAcquireContextW(provider.put(), nullptr, nullptr, PROV_RSA_AES,
                                CRYPT_VERIFYCONTEXT) &&
           CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, hash.put()) &&
           ReadThrough(path, [&hash](const BYTE* bytes, DWORD size) {
               return CryptHashData(hash.get(), bytes, size, 0) != 0;
           });
}

std::string ConfigNaming(const char* installer) {
    return std::string("URL=") + kUrl + "\r\nServerFileName=" + installer + "\r\n";
}

// A folder named without its final "\", which would escape the closing quote.
std::wstring Quoted(const std::wstring& folder) {
    return L"\"" + folder.substr(0, folder.size() - 1) + L"\"";
}

std::wstring BenchFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::optional<FILETIME> LastWriteOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return data.ftLastWriteTime;
}

class Bench {
  public:
    Bench(std::wstring program, std::size_t configSize)
        : program_(std::move(program)),
          tools_(BenchFolder()),
          configSize_(configSize),
          published_(bench::MakeScratchFolder(L"tarnwick-bench-published")),
          target_(bench::MakeScratchFolder(L"tarnwick-bench-target")) {}

    ~Bench() {
        bench::Unregister();
        for (const std::wstring& name : {std::wstring(L"update.ini"), std::wstring(kSigned)}) {
            DeleteFileW((published_ + name).c_str());
        }
        EmptyTarget();
        RemoveDirectoryW(published_.c_str());
        RemoveDirectoryW(target_.c_str());
        for (const wchar_t* name :
             {L"update.ini", L"unsigned.ini", kLargeConfig, kSmallInstaller, kAfter, kWindow}) {
            DeleteFileW((program_ + name).c_str());
        }
    }

    // The configuration files, this build's programs beside the installers, the installation
    // record, and the signed installer published with set-up.
    bool Prepare() {
        const std::wstring bin = tools_ + L"..\\bin\\";
        return CopyFileW((bin + kAfter).c_str(), (program_ + kAfter).c_str(), FALSE) &&
               CopyFileW((bin + kWindow).c_str(), (program_ + kWindow).c_str(), FALSE) &&
               bench::WriteBytes(program_ + L"update.ini", ConfigNaming("BigSetup.exe")) &&
               bench::WriteBytes(program_ + L"unsigned.ini", ConfigNaming("BigUnsigned.exe")) &&
               bench::WriteBytes(program_ + kLargeConfig,
                                 bench::GeneratedConfig(configSize_, kUrl, "Small.exe")) &&
               bench::WriteBytes(program_ + kSmallInstaller, std::string(4096, 'S')) &&
               PublishSigned();
    }

    bool HasBefore() const {
        return GetFileAttributesW((program_ + kBefore).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // Whether the system verifies the signed installer (its root made for this run and
    // trusted while it lasts) and finds no signature on the other: otherwise set-up would
    // refuse it, or the times would not show the check.
    bool InstallersAreAsNamed() const {
        auto files = CreateSystemFileSystem();
        auto examiner = CreateSystemInstallerExaminer();
        auto verify = [&](const std::wstring& path) {
            auto file = files->OpenForReading(path);
            return file.ok() ? examiner->VerifySignature(path, *file.value())
                             : trust_result::kMalformedSignature;
        };
        const std::uint32_t signedResult = verify(program_ + kSigned);
        return signedResult == trust_result::kVerified &&
               verify(program_ + kUnsigned) == trust_result::kNoSignature;
    }

    bool ReadSigned() const { return ReadThrough(program_ + kSigned); }
    bool HashSigned() const { return HashThrough(program_ + kSigned); }

    bool Warm() const {
        return ReadThrough(program_ + kSigned) && ReadThrough(program_ + kUnsigned) &&
               ReadThrough(published_ + kSigned);
    }

    bool Status(const wchar_t* tool, bool verify) const {
        return Run(tool, StatusArguments(verify));
    }

    // Only the start and the usage text: what a run costs before it does anything.
    bool Help(const wchar_t* tool) const { return Run(tool, L"/?"); }
    bool Version() const { return Run(kAfter, L"--version"); }
    bool Hello() const {
        return bench::RunToEnd(L"\"" + tools_ + L"hello.exe\"", CREATE_NO_WINDOW);
    }

    // The system's own check of the program folder's or the published signed installer.
    bool SystemCheck(bool published) const {
        return bench::RunToEnd(L"\"" + tools_ + L"system_check.exe\" \"" +
                                   (published ? published_ : program_) + kSigned + L"\"",
                               CREATE_NO_WINDOW);
    }

    bool Extract(const wchar_t* tool, const wchar_t* config) const {
        return Run(tool, ExtractArguments(config));
    }

    // The published folder is current: set-up compares the installers byte for byte and
    // leaves the folder as it is.
    bool SetUpIfChanged() const {
        return Run(kAfter, std::wstring(L"setup TarnwickBench App ") + Url() + L" update.ini " +
                               Quoted(published_) + L" --if-changed");
    }

    // Whether no run since Prepare wrote into the published folder.
    bool PublishedIsUntouched() const {
        const auto now = LastWriteOf(published_ + L"update.ini");
        return now && publishedWrittenAt_ && CompareFileTime(&*now, &*publishedWrittenAt_) == 0;
    }

    // The Linux side's cmp of the two signed installers.
    bool Compare() const {
        return bench::RunLinuxShellToEnd("cmp '" + bench::LinuxPath(program_ + kSigned) + "' '" +
                                             bench::LinuxPath(published_ + kSigned) + "'",
                                         target_ + L"cmp.marker");
    }

    // Set-up of the large configuration file and its small installer into the empty target.
    // It points the settings at the target; RestoreSettings points them back.
    bool SetUpLargeConfig() const {
        return Run(kAfter, std::wstring(L"setup TarnwickBench App ") + Url() + L" " + kLargeConfig +
                               L" " + Quoted(target_));
    }
    void RestoreSettings() const { bench::Register(published_); }

    // "cmd /c copy" of the program folder's file `name` into the target, started as TarnwickCmd
    // is, and its flush: the work extract and set-up do besides their checks.
    bool CopyThenFlush(const wchar_t* name) const {
        const bool copied = bench::SystemCopy(program_ + name, target_ + name, CREATE_NO_WINDOW);
        bench::FlushToMedium(target_ + name);
        return copied;
    }

    // Puts what an earlier run wrote on the medium, untimed, and empties the target.
    void EmptyTarget() const {
        for (const wchar_t* name : {kSigned, kUnsigned, kLargeConfig, kSmallInstaller}) {
            bench::FlushToMedium(target_ + name);
            DeleteFileW((target_ + name).c_str());
        }
    }

    std::optional<double> WindowStart() const {
        return bench::SecondsToVisibleWindow(
            L"\"" + program_ + kWindow + L"\" TarnwickBench App " + Url() + L" update.ini",
            L"TarnwickQuorvane");
    }
    std::optional<double> BareWindowStart() const {
        return bench::SecondsToVisibleWindow(L"\"" + tools_ + L"bare_window.exe\"",
                                             L"TarnwickBareWindow");
    }

    // Peak memory of whole runs, each on the signed installer.
    std::optional<std::size_t> PeakOfSetUp() const {
        return Peak(std::wstring(L"setup TarnwickBench App ") + Url() + L" update.ini " +
                    Quoted(target_));
    }
    std::optional<std::size_t> PeakOfExtract() const {
        return Peak(ExtractArguments(L"update.ini"));
    }
    std::optional<std::size_t> PeakOfVerifiedStatus() const { return Peak(StatusArguments(true)); }
    std::optional<std::size_t> PeakOfCopy() const {
        return bench::PeakMemoryOfRun(
            L"cmd /c copy /y \"" + program_ + kSigned + L"\" \"" + target_ + kSigned + L"\" >nul",
            CREATE_NO_WINDOW);
    }

  private:
    static std::wstring Url() { return std::wstring(kUrl, kUrl + sizeof(kUrl) - 1); }

    static std::wstring StatusArguments(bool verify) {
        return std::wstring(L"status TarnwickBench App --json") + (verify ? L" --verify" : L"");
    }
    std::wstring ExtractArguments(const wchar_t* config) const {
        return L"extract TarnwickBench App " + std::wstring(config) + L" " + Quoted(target_);
    }

    bool PublishSigned() {
        bench::Register(published_);
        const bool published = Run(kAfter, std::wstring(L"setup TarnwickBench App ") + Url() +
                                               L" update.ini " + Quoted(published_));
        publishedWrittenAt_ = LastWriteOf(published_ + L"update.ini");
        return published;
    }

    bool Run(const wchar_t* tool, const std::wstring& arguments) const {
        return bench::RunToEnd(L"\"" + program_ + tool + L"\" " + arguments, CREATE_NO_WINDOW);
    }
    std::optional<std::size_t> Peak(const std::wstring& arguments) const {
        return bench::PeakMemoryOfRun(L"\"" + program_ + kAfter + L"\" " + arguments,
                                      CREATE_NO_WINDOW);
    }

    std::wstring program_;
    std::wstring tools_;  // this program's folder, which holds the yardsticks
    std::size_t configSize_;
    std::wstring published_;
    std::wstring target_;
    std::optional<FILETIME> publishedWrittenAt_;
};

void PrintPair(const char* what, const char* first, const char* second,
               const bench::MedianPair& medians, int rounds, const char* goal) {
    std::printf("  %s, median of %d rounds: %s %.3f s, %s %.3f s, ratio %.2f%s\n", what, rounds,
                first, medians.first, second, medians.second, medians.first / medians.second, goal);
}

double MiB(std::size_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

// The median of the times that a series collected, one a round.
std::optional<double> MedianOf(const std::vector<double>& times, bool ok) {
    if (!ok || times.empty()) return std::nullopt;
    return bench::Median(times);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: trust_benchmark <program folder> [configuration MB]\n");
        return 2;
    }
    std::wstring program = argv[1];
    if (program.back() != L'\\') program += L'\\';
    const std::size_t configMegabytes = argc == 3 ? std::wcstoul(argv[2], nullptr, 10) : 100;
    Bench bench(program, configMegabytes * 1000 * 1000);
    if (!bench.Prepare()) {
        std::fprintf(stderr, "could not publish the signed installer\n");
        return 1;
    }
    if (!bench.InstallersAreAsNamed()) {
        std::fprintf(stderr,
                     "the system does not verify the signed installer, or finds a signature "
                     "on the unsigned one\n");
        return 1;
    }
    bool failed = false;
    // Runs a series with a warm page cache; a failed run fails the benchmark.
    auto series = [&](auto measure) {
        auto medians = bench.Warm() ? measure() : decltype(measure())();
        if (!medians) failed = true;
        return medians;
    };
    auto emptyTarget = [&] { bench.EmptyTarget(); };

    const auto signedExtract = series([&] {
        return bench::MediansOfRotatingRounds(kLongRounds,
                                              {[&] { return bench.Extract(kAfter, L"update.ini"); },
                                               [&] { return bench.CopyThenFlush(kSigned); },
                                               [&] { return bench.SystemCheck(false); }},
                                              emptyTarget);
    });
    const auto verifiedStatus = series([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.Status(kAfter, true); },
            [&] { return bench.SystemCheck(true); });
    });
    const auto ifChanged = series([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.SetUpIfChanged(); }, [&] { return bench.Compare(); });
    });
    if (!bench.PublishedIsUntouched()) {
        std::fprintf(stderr, "setup --if-changed wrote into the current folder\n");
        failed = true;
    }
    const auto unsignedExtract = series([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.Extract(kAfter, L"unsigned.ini"); },
            [&] { return bench.CopyThenFlush(kUnsigned); }, emptyTarget);
    });
    const auto largeConfig = series([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.SetUpLargeConfig(); },
            [&] { return bench.CopyThenFlush(kLargeConfig); }, emptyTarget);
    });
    bench.RestoreSettings();
    const auto version = series([&] {
        return bench::MediansOfAlternatingRounds(
            kShortRounds, [&] { return bench.Version(); }, [&] { return bench.Hello(); });
    });
    const auto status = series([&] {
        return bench::MediansOfAlternatingRounds(
            kShortRounds, [&] { return bench.Status(kAfter, false); },
            [&] { return bench.Hello(); });
    });
    std::vector<double> windowTimes;
    std::vector<double> bareTimes;
    bool windowsShown = true;
    auto timeWindow = [&](std::vector<double>& times, std::optional<double> seconds) {
        if (seconds) times.push_back(*seconds);
        windowsShown = windowsShown && seconds.has_value();
        return seconds.has_value();
    };
    bench::MediansOfAlternatingRounds(
        kShortRounds, [&] { return timeWindow(windowTimes, bench.WindowStart()); },
        [&] { return timeWindow(bareTimes, bench.BareWindowStart()); });
    const auto window = MedianOf(windowTimes, windowsShown);
    const auto bareWindow = MedianOf(bareTimes, windowsShown);
    if (!window || !bareWindow) {
        std::fprintf(stderr, "a window did not show (is there a display?)\n");
        failed = true;
    }

    bench.Warm();
    bench.EmptyTarget();
    const auto setupPeak = bench.PeakOfSetUp();
    bench.RestoreSettings();
    bench.EmptyTarget();
    const auto extractPeak = bench.PeakOfExtract();
    const auto statusPeak = bench.PeakOfVerifiedStatus();
    bench.EmptyTarget();
    const auto copyPeak = bench.PeakOfCopy();
    bench.EmptyTarget();
    if (!setupPeak || !extractPeak || !statusPeak || !copyPeak) failed = true;

    std::optional<bench::MedianPair> hashing;
    std::optional<bench::MedianPair> start;
    std::optional<bench::MedianPair> verifyBefore;
    std::optional<bench::MedianPair> statusBefore;
    std::optional<bench::MedianPair> signedBefore;
    std::optional<bench::MedianPair> unsignedBefore;
    hashing = series([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.HashSigned(); }, [&] { return bench.ReadSigned(); });
    });
    if (bench.HasBefore()) {
        start = series([&] {
            return bench::MediansOfAlternatingRounds(
                kShortRounds, [&] { return bench.Help(kAfter); },
                [&] { return bench.Help(kBefore); });
        });
        verifyBefore = series([&] {
            return bench::MediansOfAlternatingRounds(
                kLongRounds, [&] { return bench.Status(kAfter, true); },
                [&] { return bench.Status(kBefore, true); });
        });
        statusBefore = series([&] {
            return bench::MediansOfAlternatingRounds(
                kShortRounds, [&] { return bench.Status(kAfter, false); },
                [&] { return bench.Status(kBefore, false); });
        });
        signedBefore = series([&] {
            return bench::MediansOfAlternatingRounds(
                kLongRounds, [&] { return bench.Extract(kAfter, L"update.ini"); },
                [&] { return bench.Extract(kBefore, L"update.ini"); }, emptyTarget);
        });
        unsignedBefore = series([&] {
            return bench::MediansOfAlternatingRounds(
                kLongRounds, [&] { return bench.Extract(kAfter, L"unsigned.ini"); },
                [&] { return bench.Extract(kBefore, L"unsigned.ini"); }, emptyTarget);
        });
    }
    if (failed) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }

    std::printf(
        "checks of what is published, whole runs beside their yardsticks, warm page cache\n");
    const double longer = std::max((*signedExtract)[1], (*signedExtract)[2]);
    std::printf(
        "  extract, signed installer, into an empty folder, median of %d rounds: %.3f s; "
        "cmd /c copy and its flush %.3f s, the system's check %.3f s; ratio to the longer %.2f "
        "(goal <= 1.15)\n",
        kLongRounds, (*signedExtract)[0], (*signedExtract)[1], (*signedExtract)[2],
        (*signedExtract)[0] / longer);
    PrintPair("status --verify, signed installer", "status",
              "the system's check of the published file", *verifiedStatus, kLongRounds,
              " (goal <= 1.1)");
    PrintPair("setup --if-changed of a current folder", "set-up", "cmp of the two installers",
              *ifChanged, kLongRounds, " (goal <= 1.25)");
    PrintPair("extract, unsigned installer", "extract", "cmd /c copy and its flush",
              *unsignedExtract, kLongRounds, " (goal <= 1.25)");
    PrintPair("set-up of a large configuration file", "set-up", "cmd /c copy and its flush",
              *largeConfig, kLongRounds, " (goal <= 1.25)");
    PrintPair("TarnwickCmd.exe --version", "TarnwickCmd", "a console hello", *version, kShortRounds,
              " (goal <= 1.2)");
    PrintPair("status --json, signed installer", "status", "a console hello", *status, kShortRounds,
              " (goal <= 1.35)");
    PrintPair("start-up to a visible window", "Tarnwick.exe", "a bare window",
              bench::MedianPair{*window, *bareWindow}, kShortRounds, " (goal <= 1.1)");
    std::printf(
        "  peak memory, signed installer: set-up %.1f MiB, extract %.1f MiB, status --verify "
        "%.1f MiB; cmd /c copy %.1f MiB (goal: none above the copy)\n",
        MiB(*setupPeak), MiB(*extractPeak), MiB(*statusPeak), MiB(*copyPeak));
    PrintPair("the signed installer in the process", "read and hashed with the system's SHA-256",
              "read", *hashing, kLongRounds, "");
    if (bench.HasBefore()) {
        std::printf("this build against the earlier one\n");
        PrintPair("status --verify, signed installer", "after", "before", *verifyBefore,
                  kLongRounds, "");
        PrintPair("status", "after", "before", *statusBefore, kShortRounds, "");
        PrintPair("TarnwickCmd.exe /?", "after", "before", *start, kShortRounds, "");
        PrintPair("extract, signed installer", "after", "before", *signedBefore, kLongRounds, "");
        PrintPair("extract, unsigned installer", "after", "before", *unsignedBefore, kLongRounds,
                  "");
    }
    return 0;
}
