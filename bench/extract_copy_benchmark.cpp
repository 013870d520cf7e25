// Copies a generated installer of 1 GiB with the extract command and with the system's own
// "copy" command, in the same run, into an empty folder and over an earlier copy, and prints
// the times and the ratios against the copy alone and against the copy followed by its flush
// (the work extract does).
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "generated_files_win.h"
#include "platform/code_page.h"
#include "scratch_folder_win.h"
#include "server/commands.h"
#include "system_copy_win.h"
#include "timing.h"

namespace {

using namespace tarnwick;

constexpr unsigned long long kInstallerSize = 1ull << 30;
constexpr int kRounds = 3;

}  // namespace

int main() {
    const std::wstring program = bench::MakeScratchFolder(L"tarnwick-bench-program");
    const std::wstring target = bench::MakeScratchFolder(L"tarnwick-bench-target");
    const std::wstring system = bench::MakeScratchFolder(L"tarnwick-bench-system");
    const std::string config = "ServerFileName=\"BigSetup.exe\"\r\n";
    if (!bench::WriteBytes(program + L"update.ini", config) ||
        !bench::WriteInstaller(program + L"BigSetup.exe", kInstallerSize)) {
        std::fprintf(stderr, "could not write the 1 GiB installer\n");
        return 1;
    }

    auto files = CreateSystemFileSystem();
    bench::NoSettings settings;
    const CommandContext context{*files, settings,      AnsiCodePage(),           program,
                                 target, L"update.ini", L"http://unused.invalid/"};
    const std::wstring installer = program + L"BigSetup.exe";
    auto extract = [&] { return ExtractInstaller(context).succeeded; };
    // The copy leaves its gigabyte to be written after it ends; extract waits until its own is
    // on the medium. The copy is timed alone and together with putting it on the medium, the
    // work extract does; before each timed run the other's output is written, untimed.
    std::vector<double> copyAlone;
    auto copyThenFlush = [&] {
        bool copied = false;
        copyAlone.push_back(bench::Seconds(
            [&] { copied = bench::SystemCopy(installer, system + L"BigSetup.exe"); }));
        bench::FlushToMedium(system + L"BigSetup.exe");
        return copied;
    };
    auto flushBoth = [&] {
        bench::FlushToMedium(target + L"BigSetup.exe");
        bench::FlushToMedium(system + L"BigSetup.exe");
    };
    auto empty = [&] {
        flushBoth();
        DeleteFileW((target + L"BigSetup.exe").c_str());
        DeleteFileW((system + L"BigSetup.exe").c_str());
    };
    flushBoth();
    bench::FlushToMedium(installer);
    const auto intoEmpty =
        bench::MediansOfAlternatingRounds(kRounds, extract, copyThenFlush, empty);
    const double intoEmptyCopy = bench::Median(std::exchange(copyAlone, {}));
    const auto overEarlier =
        bench::MediansOfAlternatingRounds(kRounds, extract, copyThenFlush, flushBoth);
    const double overEarlierCopy = bench::Median(copyAlone);
    DeleteFileW(installer.c_str());
    DeleteFileW((program + L"update.ini").c_str());
    empty();
    RemoveDirectoryW(program.c_str());
    RemoveDirectoryW(target.c_str());
    RemoveDirectoryW(system.c_str());
    if (!intoEmpty || !overEarlier) {
        std::fprintf(stderr, "a copy failed\n");
        return 1;
    }
    std::printf("1 GiB installer, median of %d rounds\n", kRounds);
    for (const auto& [name, medians, copy] :
         {std::tuple{"into an empty folder", *intoEmpty, intoEmptyCopy},
          std::tuple{"over an earlier copy", *overEarlier, overEarlierCopy}}) {
        std::printf("  %s: extract %.3f s, cmd /c copy %.3f s, ratio %.2f;\n", name, medians.first,
                    copy, medians.first / copy);
        std::printf("    cmd /c copy and its flush %.3f s, ratio %.2f\n", medians.second,
                    medians.first / medians.second);
    }
    return 0;
}
