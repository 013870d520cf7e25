#include "cmd/console_progress.h"

#include <cstdio>

namespace tarnwick {
namespace {

constexpr std::chrono::seconds kQuietTime{1};

// "  42 %  (11,5 MB/s)", as a German console shows numbers.
std::wstring ProgressLine(int percent, double megabytesPerSecond) {
    wchar_t line[64];
    // The "\r" returns to the start of the line, and the trailing blanks cover the rest of a
    // longer earlier text.
    std::swprintf(line, std::size(line), L"\r%4d %%  (%.1f MB/s)   ", percent, megabytesPerSecond);
    std::wstring text = line;
    const auto point = text.find(L'.');
    if (point != std::wstring::npos) text[point] = L',';
    return text;
}

}  // namespace

ConsoleProgress::ConsoleProgress(TextSink& sink, Clock now)
    : sink_(sink), now_(std::move(now)), start_(now_()) {}

void ConsoleProgress::Show(std::uint64_t copied, std::uint64_t total) {
    const auto elapsed = now_() - start_;
    if (elapsed < kQuietTime || total == 0 || !IsOnConsole()) return;
    const int percent = static_cast<int>(copied * 100 / total);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    sink_.Write(ProgressLine(percent, static_cast<double>(copied) / 1e6 / seconds));
    lineOpen_ = true;
}

bool ConsoleProgress::IsOnConsole() {
    if (!onConsole_) onConsole_ = sink_.IsConsole();
    return *onConsole_;
}

void ConsoleProgress::Finish() {
    // Without an open line this writes nothing, so repeated calls are harmless.
    if (lineOpen_) sink_.Write(L"\r\n");
    lineOpen_ = false;
}

}  // namespace tarnwick
