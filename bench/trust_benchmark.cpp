// Times the checks of what is published on 1 GiB installers, in the same run, as whole
// TarnwickCmd.exe runs of this build ("after") and of an earlier build ("before") that
// scripts/benchmark.sh builds: status --verify, which now also verifies the published
// installer's signature; status without --verify, which now also reads the versions and the
// folder's permissions; extract of a signed installer, which verifies it before it copies,
// against the system's copy followed by a flush; and extract of an unsigned one, whose check
// finds no signature without hashing.
//
// Arguments: the program folder that holds BigSetup.exe (signed), BigUnsigned.exe (the same
// file unsigned) and TarnwickCmdBefore.exe. Every file is read once before each series, so
// that both sides run with a warm page cache.
#include <windows.h>
// After windows.h:
#include <wincrypt.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "bench_installation_win.h"
#include "generated_files_win.h"
#include "platform/file_system.h"
#include "platform/installer_examiner.h"
#include "platform/unique_handle_win.h"
#include "scratch_folder_win.h"
#include "system_copy_win.h"
#include "timing.h"

namespace {

using namespace tarnwick;

constexpr int kLongRounds = 5;
constexpr int kShortRounds = 21;
constexpr wchar_t kSigned[] = L"BigSetup.exe";
constexpr wchar_t kUnsigned[] = L"BigUnsigned.exe";
constexpr wchar_t kAfter[] = L"TarnwickCmd.exe";
constexpr wchar_t kBefore[] = L"TarnwickCmdBefore.exe";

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
    return std::string("URL=http://updates.example.invalid/big/\r\nServerFileName=") + installer +
           "\r\n";
}

// A folder named without its final "\", which would escape the closing quote.
std::wstring Quoted(const std::wstring& folder) {
    return L"\"" + folder.substr(0, folder.size() - 1) + L"\"";
}

class Bench {
  public:
    explicit Bench(std::wstring program)
        : program_(std::move(program)),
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
        for (const wchar_t* name : {L"update.ini", L"unsigned.ini", kAfter}) {
            DeleteFileW((program_ + name).c_str());
        }
    }

    // The two configuration files, this build's TarnwickCmd.exe beside the earlier one, the
    // installation record, and the signed installer published with set-up.
    bool Prepare(const std::wstring& tool) {
        bench::Register(published_);
        return CopyFileW(tool.c_str(), (program_ + kAfter).c_str(), FALSE) &&
               bench::WriteBytes(program_ + L"update.ini", ConfigNaming("BigSetup.exe")) &&
               bench::WriteBytes(program_ + L"unsigned.ini", ConfigNaming("BigUnsigned.exe")) &&
               Run(kAfter,
                   L"setup TarnwickBench App http://updates.example.invalid/big/ "
                   L"update.ini " +
                       Quoted(published_));
    }

    // Whether the system finds the signed installer's signature intact (its self-made
    // certificate leads to no trusted root unless the machine trusts it) and no signature on
    // the other: otherwise the times would not show the check.
    bool InstallersAreAsNamed() const {
        auto files = CreateSystemFileSystem();
        auto examiner = CreateSystemInstallerExaminer();
        auto verify = [&](const std::wstring& path) {
            auto file = files->OpenForReading(path);
            return file.ok() ? examiner->VerifySignature(path, *file.value())
                             : trust_result::kMalformedSignature;
        };
        const std::uint32_t signedResult = verify(program_ + kSigned);
        return (signedResult == trust_result::kVerified ||
                signedResult == trust_result::kUntrustedRoot) &&
               verify(program_ + kUnsigned) == trust_result::kNoSignature;
    }

    bool ReadSigned() const { return ReadThrough(program_ + kSigned); }
    bool HashSigned() const { return HashThrough(program_ + kSigned); }

    bool Warm() const {
        return ReadThrough(program_ + kSigned) && ReadThrough(program_ + kUnsigned) &&
               ReadThrough(published_ + kSigned);
    }

    bool Status(const wchar_t* tool, bool verify) const {
        return Run(
            tool, std::wstring(L"status TarnwickBench App --json") + (verify ? L" --verify" : L""));
    }

    // Only the start and the usage text: what a run costs before it does anything.
    bool Help(const wchar_t* tool) const { return Run(tool, L"/?"); }

    bool Extract(const wchar_t* tool, const wchar_t* config) const {
        return Run(tool,
                   L"extract TarnwickBench App " + std::wstring(config) + L" " + Quoted(target_));
    }

    // "cmd /c copy" of the signed installer into the target, and its flush: the work extract
    // does besides its checks.
    bool CopyThenFlush() const {
        const bool copied = bench::SystemCopy(program_ + kSigned, target_ + kSigned);
        bench::FlushToMedium(target_ + kSigned);
        return copied;
    }

    // Puts what an earlier run wrote on the medium, untimed, and empties the target.
    void EmptyTarget() const {
        for (const wchar_t* name : {kSigned, kUnsigned}) {
            bench::FlushToMedium(target_ + name);
            DeleteFileW((target_ + name).c_str());
        }
    }

  private:
    bool Run(const wchar_t* tool, const std::wstring& arguments) const {
        return bench::RunToEnd(L"\"" + program_ + tool + L"\" " + arguments, CREATE_NO_WINDOW);
    }

    std::wstring program_;
    std::wstring published_;
    std::wstring target_;
};

std::wstring BenchFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

void PrintPair(const char* what, const char* first, const char* second,
               const bench::MedianPair& medians, int rounds, const char* goal) {
    std::printf("  %s, median of %d rounds: %s %.3f s, %s %.3f s, ratio %.2f%s\n", what, rounds,
                first, medians.first, second, medians.second, medians.first / medians.second, goal);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust_benchmark <program folder>\n");
        return 2;
    }
    std::wstring program = argv[1];
    if (program.back() != L'\\') program += L'\\';
    Bench bench(program);
    if (!bench.Prepare(BenchFolder() + L"..\\bin\\TarnwickCmd.exe")) {
        std::fprintf(stderr, "could not publish the signed installer\n");
        return 1;
    }
    if (!bench.InstallersAreAsNamed()) {
        std::fprintf(stderr,
                     "the system does not verify the signed installer as signed, or "
                     "finds a signature on the unsigned one\n");
        return 1;
    }
    auto warmed = [&](auto measure) -> std::optional<bench::MedianPair> {
        if (!bench.Warm()) return std::nullopt;
        return measure();
    };
    auto emptyTarget = [&] { bench.EmptyTarget(); };
    const auto hashing = warmed([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.HashSigned(); }, [&] { return bench.ReadSigned(); });
    });
    const auto start = bench::MediansOfAlternatingRounds(
        kShortRounds, [&] { return bench.Help(kAfter); }, [&] { return bench.Help(kBefore); });
    const auto verify = warmed([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.Status(kAfter, true); },
            [&] { return bench.Status(kBefore, true); });
    });
    const auto status = warmed([&] {
        return bench::MediansOfAlternatingRounds(
            kShortRounds, [&] { return bench.Status(kAfter, false); },
            [&] { return bench.Status(kBefore, false); });
    });
    const auto signedAgainstCopy = warmed([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.Extract(kAfter, L"update.ini"); },
            [&] { return bench.CopyThenFlush(); }, emptyTarget);
    });
    const auto signedAgainstBefore = warmed([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.Extract(kAfter, L"update.ini"); },
            [&] { return bench.Extract(kBefore, L"update.ini"); }, emptyTarget);
    });
    const auto unsignedAgainstBefore = warmed([&] {
        return bench::MediansOfAlternatingRounds(
            kLongRounds, [&] { return bench.Extract(kAfter, L"unsigned.ini"); },
            [&] { return bench.Extract(kBefore, L"unsigned.ini"); }, emptyTarget);
    });
    if (!start || !hashing || !verify || !status || !signedAgainstCopy || !signedAgainstBefore ||
        !unsignedAgainstBefore) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf(
        "checks of what is published, 1 GiB installers, whole TarnwickCmd.exe runs, "
        "warm page cache\n");
    PrintPair("status --verify, signed installer", "after", "before", *verify, kLongRounds,
              " (goal <= 1.3)");
    PrintPair("the signed installer in the process", "read and hashed with the system's SHA-256",
              "read", *hashing, kLongRounds, "");
    PrintPair("status", "after", "before", *status, kShortRounds, " (goal <= 1.1)");
    PrintPair("TarnwickCmd.exe /?", "after", "before", *start, kShortRounds, "");
    PrintPair("extract, signed installer", "after", "cmd /c copy and its flush", *signedAgainstCopy,
              kLongRounds, " (goal <= 1.5)");
    PrintPair("extract, signed installer", "after", "before", *signedAgainstBefore, kLongRounds,
              "");
    PrintPair("extract, unsigned installer", "after", "before", *unsignedAgainstBefore, kLongRounds,
              " (the check of an unsigned file: about 1)");
    return 0;
}
