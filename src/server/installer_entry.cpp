#include "server/installer_entry.h"

#include <algorithm>

#include "server/line_reader.h"

namespace tarnwick {
namespace {

constexpr std::string_view kEntryName = "ServerFileName";

char LowerAscii(char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                : character;
}

}  // namespace

// Every ANSI code page encodes ASCII letters as single bytes, and no byte of a multi-byte
// character is one of them at its start, so the name compares on bytes.
bool StartsWithInstallerEntryName(std::string_view line) {
    if (line.size() < kEntryName.size()) return false;
    return std::equal(
        kEntryName.begin(), kEntryName.end(), line.begin(),
        [](char expected, char actual) { return LowerAscii(expected) == LowerAscii(actual); });
}

bool MayBeTakenAsInstallerEntry(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && StartsWithInstallerEntryName(line.substr(first));
}

std::optional<std::wstring> InstallerEntryValue(std::string_view line, unsigned codePage,
                                                const CodePageLayout& layout) {
    // A line too long to be judged is no entry, wherever it is read.
    if (line.size() > kLongestJudgedLine || !StartsWithInstallerEntryName(line)) {
        return std::nullopt;
    }
    std::size_t valueStart = kEntryName.size();
    if (valueStart < line.size()) valueStart += CharacterLength(layout, line, valueStart);
    std::wstring value = DecodeText(codePage, line.substr(valueStart));
    value.erase(std::remove(value.begin(), value.end(), L'"'), value.end());
    return value;
}

Result<std::wstring> ScanInstallerName(InputFile& file, unsigned codePage) {
    const auto layout = LayoutOfCodePage(codePage);
    if (!layout) return SystemError(win32_error::kInvalidParameter);
    LineReader reader(file);
    std::string line;
    std::wstring installerName;
    for (;;) {
        auto more = reader.Next(line);
        if (!more.ok()) return more.error();
        if (!more.value()) return installerName;
        if (auto value = InstallerEntryValue(line, codePage, *layout)) installerName = *value;
    }
}

}  // namespace tarnwick
