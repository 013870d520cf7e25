#include "platform/message_lines.h"

namespace tarnwick {
namespace {

bool IsBreak(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The length of the next line of a run: up to the last backslash within the line, or the whole
// line where the line holds none.
std::size_t LineOfRun(const std::wstring& run, std::size_t start, std::size_t lineLength) {
    if (run.size() - start <= lineLength) return run.size() - start;
    const std::size_t slash = run.rfind(L'\\', start + lineLength - 1);
    if (slash != std::wstring::npos && slash >= start) return slash + 1 - start;
    return lineLength;
}

void AppendRun(const std::wstring& run, std::size_t lineLength, std::wstring& out) {
    for (std::size_t start = 0; start < run.size();) {
        if (start != 0) out += L'\n';
        const std::size_t length = LineOfRun(run, start, lineLength);
        out.append(run, start, length);
        start += length;
    }
}

}  // namespace

std::wstring BreakLongRuns(const std::wstring& text, std::size_t lineLength) {
    std::wstring out;
    out.reserve(text.size() + text.size() / lineLength + 1);
    std::wstring run;
    for (wchar_t c : text) {
        if (!IsBreak(c)) {
            run += c;
            continue;
        }
        AppendRun(run, lineLength, out);
        run.clear();
        out += c;
    }
    AppendRun(run, lineLength, out);
    return out;
}

}  // namespace tarnwick
