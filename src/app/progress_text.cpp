#include "app/progress_text.h"

#include "app/texts.h"

#include <cmath>
#include <cstdio>

namespace tarnwick {
namespace {

constexpr std::uint64_t kKilobyte = 1000;
constexpr std::uint64_t kMegabyte = 1000 * kKilobyte;

// Megabytes with one decimal, with a German decimal comma.
std::wstring Megabytes(std::uint64_t bytes) {
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%.1f", static_cast<double>(bytes) / kMegabyte);
    std::wstring result = text;
    const auto point = result.find(L'.');
    if (point != std::wstring::npos) result[point] = L',';
    return result;
}

std::wstring Kilobytes(std::uint64_t bytes) {
    return std::to_wstring((bytes + kKilobyte / 2) / kKilobyte);
}

// An installer under a megabyte is counted in kilobytes: "0,0 von 0,3 MB" says nothing.
std::wstring Amounts(std::uint64_t copied, std::uint64_t total) {
    if (total < kMegabyte) return Kilobytes(copied) + L" von " + Kilobytes(total) + L" KB";
    return Megabytes(copied) + L" von " + Megabytes(total) + L" MB";
}

std::wstring TimeLeft(double seconds) {
    if (seconds < 1.5) return L"gleich fertig";
    if (seconds < 90) {
        return L"noch etwa " + std::to_wstring(std::lround(seconds)) + L" Sekunden";
    }
    return L"noch etwa " + std::to_wstring(std::lround(seconds / 60)) + L" Minuten";
}

}  // namespace

std::wstring CopyProgressText(std::uint64_t copied, std::uint64_t total,
                              std::chrono::steady_clock::duration elapsed) {
    std::wstring text = Amounts(copied, total) + L" kopiert";
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (copied == 0 || seconds <= 0) return text;
    const double rate = static_cast<double>(copied) / seconds;
    return text + L", " + TimeLeft(static_cast<double>(total - copied) / rate);
}

ProgressShown DescribeProgress(const RunMonitor::Snapshot& run,
                               std::chrono::steady_clock::duration elapsed) {
    if (run.cancelRequested) return {0, texts::kProgressCancelling, false};
    switch (run.stage) {
        case RunStage::kCheckingFolder:
            return {0, texts::kProgressCheckingFolder, true};
        case RunStage::kWritingConfig:
            return {0, texts::kProgressWritingConfig, true};
        case RunStage::kCopyingInstaller:
            break;
        case RunStage::kCheckingSignature:
            return {100, texts::kProgressCheckingSignature, true};
        case RunStage::kFinishing:
            return {100, texts::kProgressFinishing, false};
    }
    // Before the copy's first report its size is unknown; after its last the copy waits
    // until the file is on the medium. An installer under a kilobyte has nothing to count.
    if (run.copied >= run.total && run.total != 0) {
        return {100, texts::kProgressCopyFlushing, true};
    }
    const int percent = run.total == 0 ? 0 : static_cast<int>(run.copied * 100 / run.total);
    if (run.total < kKilobyte) return {percent, texts::kProgressCopyStarting, true};
    return {percent, CopyProgressText(run.copied, run.total, elapsed), true};
}

}  // namespace tarnwick
