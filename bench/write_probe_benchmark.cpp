// Times the write probe on a local folder against the bare create, close and delete of one
// file, in the same run, and prints the ratio.
#include <cstdio>
#include <vector>

#include "core/write_probe.h"
#include "scratch_folder_win.h"
#include "timing.h"

int main() {
    using namespace tarnwick;
    constexpr int kProbes = 2000;
    constexpr int kRounds = 5;
    const std::wstring folder = bench::MakeScratchFolder(L"tarnwick-bench-probe");
    const std::wstring bareFile = folder + L"Bare.txt";
    auto files = CreateSystemFileSystem();
    WriteProbe probe(*files);

    std::vector<double> probeTimes;
    std::vector<double> bareTimes;
    bool ok = true;
    // Both ways are timed in each round, so a slow spell of the machine tends to hit both and
    // hardly shifts the ratio; the medians then discount a single outlying round.
    for (int round = 0; round < kRounds; ++round) {
        probeTimes.push_back(bench::Seconds([&] {
            // The call stands before `&& ok`, so it still runs after a failure and every round
            // times the full 2000 probes.
            for (int i = 0; i < kProbes; ++i) ok = probe.IsWritable(folder) && ok;
        }));
        bareTimes.push_back(bench::Seconds([&] {
            for (int i = 0; i < kProbes; ++i) {
                // CREATE_NEW fails while the file exists, so each pass depends on the delete of
                // the pass before.
                HANDLE file = CreateFileW(bareFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
                // Opened with share mode 0, the file has to be closed before it can be deleted.
                ok = file != INVALID_HANDLE_VALUE && CloseHandle(file) &&
                     DeleteFileW(bareFile.c_str()) && ok;
            }
        }));
    }
    RemoveDirectoryW(folder.c_str());
    if (!ok) {
        std::fprintf(stderr, "a probe failed\n");
        return 1;
    }
    // Seconds per round become microseconds per probe: 0.5 s / 2000 * 1e6 is 250 us.
    const double probeTime = bench::Median(probeTimes) / kProbes * 1e6;
    const double bareTime = bench::Median(bareTimes) / kProbes * 1e6;
    std::printf("write probe on a local folder, median of %d rounds of %d\n", kRounds, kProbes);
    std::printf("  probe:                     %.1f us\n", probeTime);
    std::printf("  create, close and delete:  %.1f us\n", bareTime);
    std::printf("  ratio probe/bare:          %.3f\n", probeTime / bareTime);
    return 0;
}
