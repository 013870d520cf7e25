// Sets up a local update server from a generated configuration file of 100 MB (one line in
// three holds the default URL) and a small installer, and copies the same file with the
// system's "copy", in the same run; prints the times and the ratios against the copy alone
// and against the copy followed by its flush (the work set-up does).
#include <cstdio>
#include <string>
#include <vector>

#include "generated_files_win.h"
#include "platform/code_page.h"
#include "scratch_folder_win.h"
#include "server/commands.h"
#include "system_copy_win.h"
#include "timing.h"

namespace {

using namespace tarnwick;

constexpr std::size_t kConfigSize = 100u << 20;
constexpr int kRounds = 9;
constexpr char kUrl[] = "http://updates.example.invalid/app/";

}  // namespace

int main() {
    const std::wstring program = bench::MakeScratchFolder(L"tarnwick-bench-setup-program");
    const std::wstring target = bench::MakeScratchFolder(L"tarnwick-bench-setup-target");
    const std::wstring system = bench::MakeScratchFolder(L"tarnwick-bench-setup-system");
    if (!bench::WriteBytes(program + L"update.ini",
                           bench::GeneratedConfig(kConfigSize, kUrl, "Setup.exe")) ||
        !bench::WriteBytes(program + L"Setup.exe", std::string(4096, 'S'))) {
        std::fprintf(stderr, "could not write the configuration file\n");
        return 1;
    }
    auto files = CreateSystemFileSystem();
    bench::NoSettings settings;
    const std::wstring url(kUrl, kUrl + sizeof(kUrl) - 1);
    const CommandContext context{*files,        settings, AnsiCodePage(), program, target,
                                 L"update.ini", url};
    // The copy leaves its 100 MB to be written after it ends; set-up waits until its own are
    // on the medium. The copy is timed alone and together with putting it on the medium;
    // before each timed run the other's output is written, untimed.
    std::vector<double> copyAlone;
    const auto copyThenFlush = [&] {
        bool copied = false;
        copyAlone.push_back(bench::Seconds(
            [&] { copied = bench::SystemCopy(program + L"update.ini", system + L"update.ini"); }));
        bench::FlushToMedium(system + L"update.ini");
        return copied;
    };
    const auto flushAll = [&] {
        for (const std::wstring& path :
             {program + L"update.ini", target + L"update.ini", system + L"update.ini"}) {
            bench::FlushToMedium(path);
        }
    };
    const auto medians = bench::MediansOfAlternatingRounds(
        kRounds, [&] { return SetUpLocalServer(context).succeeded; }, copyThenFlush, flushAll);
    for (const std::wstring& path :
         {program + L"update.ini", program + L"Setup.exe", target + L"update.ini",
          target + L"Setup.exe", system + L"update.ini"}) {
        DeleteFileW(path.c_str());
    }
    for (const std::wstring& folder : {program, target, system}) RemoveDirectoryW(folder.c_str());
    if (!medians) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("100 MB configuration file, median of %d rounds\n", kRounds);
    const double copy = bench::Median(copyAlone);
    std::printf("  set-up %.3f s, cmd /c copy %.3f s, ratio %.2f;\n", medians->first, copy,
                medians->first / copy);
    std::printf("    cmd /c copy and its flush %.3f s, ratio %.2f\n", medians->second,
                medians->first / medians->second);
    return 0;
}
