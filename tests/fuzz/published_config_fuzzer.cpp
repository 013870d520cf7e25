// Fuzzes the judgement that connect makes of a published configuration file against a plain
// reference of its rules: Tarnwick's lines (ending at CR or CR LF), the lines of a reader
// that ends them at LF alone, NUL bytes, the addresses in each and where they lead, the
// installer entries, and the first thing that refuses the file. The first byte picks the code
// page (0x80), reads of a few bytes (0x40, so that lines straddle the reads) and a long file
// (0x20: the input's last bytes repeated to 256 KiB, so that a scan that is slower
// than linear runs into the time bound; the reference, quadratic itself, is then left out);
// its low four bits say how many bytes a read gives and how many are repeated. The rest is
// the file. Lines over the bound need a megabyte in one line: the unit tests cover those.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/memory_file_system.h"
#include "platform/code_page.h"
#include "platform/windows_path.h"
#include "server/file_address.h"
#include "server/installer_entry.h"
#include "server/published_config.h"

namespace {

using namespace tarnwick;

const std::wstring kFolder = L"\\\\srv\\upd\\";
const std::wstring kName = L"update.ini";
constexpr std::size_t kExpandedSize = 256 * 1024;

void Require(bool condition) {
    if (!condition) std::abort();
}

wchar_t Lower(wchar_t character) {
    return character >= L'A' && character <= L'Z' ? static_cast<wchar_t>(character + 32)
                                                  : character;
}

bool IsBlank(wchar_t character) { return character == L' ' || character == L'\t'; }

// Blanks at `at`, then two letters or more, then "://".
bool AddressFollowsBlanks(std::wstring_view line, std::size_t at) {
    if (at >= line.size() || !IsBlank(line[at])) return false;
    while (at < line.size() && IsBlank(line[at])) ++at;
    std::size_t letters = 0;
    while (at < line.size() && ((Lower(line[at]) >= L'a' && Lower(line[at]) <= L'z'))) {
        ++at;
        ++letters;
    }
    return letters >= 2 && line.substr(at, 3) == L"://";
}

// The addresses of a line, character by character.
std::vector<std::wstring> ReferenceAddresses(std::wstring_view line) {
    std::vector<std::wstring> addresses;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size() || line[i] == L';' || line[i] == L'#') return addresses;
    while (i + 7 <= line.size()) {
        bool scheme = true;
        for (std::size_t k = 0; k < 7; ++k) scheme = scheme && Lower(line[i + k]) == L"file://"[k];
        if (!scheme) {
            ++i;
            continue;
        }
        const wchar_t before = i > 0 ? line[i - 1] : L'\0';
        const bool quoted = before == L'"' || before == L'\'';
        std::size_t j = i;
        bool closed = false;
        for (; j < line.size(); ++j) {
            const wchar_t c = line[j];
            if ((quoted && c == before) || (!quoted && (c == L'"' || c == L'<'))) {
                closed = true;
                break;
            }
            if (AddressFollowsBlanks(line, j)) break;
        }
        std::size_t end = j;
        while (end > i && IsBlank(line[end - 1])) --end;
        addresses.emplace_back(line.substr(i, end - i));
        if (j == line.size()) break;
        i = closed ? j + 1 : j;
    }
    return addresses;
}

std::optional<std::wstring> ReferenceReached(fuzz::MemoryFileSystem& files,
                                             const std::wstring& address) {
    const auto resolved = ResolveFileAddress(address);
    if (!resolved) return std::nullopt;
    for (const std::wstring& candidate : FoldersOfAddress(*resolved)) {
        if (IsSameFileName(candidate, kFolder)) return candidate;
    }
    for (const std::wstring& candidate : FoldersOfAddress(*resolved)) {
        auto same = files.IsSameFolder(candidate, kFolder);
        if (same.ok() && same.value()) return candidate;
    }
    return std::nullopt;
}

bool ReferenceMayBeEntry(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    static const std::string name = "serverfilename";
    if (line.size() - i < name.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(line[i + k])) != name[k]) return false;
    }
    return true;
}

// The judgement, following the file from its start: each line that ends at CR LF (or the
// file's end) is looked at as a whole for a lone LF, then as Tarnwick's lines, then as one.
PublishedConfig Reference(fuzz::MemoryFileSystem& files, const std::string& file, unsigned codePage,
                          const CodePageLayout& layout) {
    PublishedConfig config;
    std::size_t lines = 0;
    std::size_t entryLine = 0;
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t crlf = file.find("\r\n", start);
        const bool ended = crlf != std::string::npos;
        const std::string whole = file.substr(start, ended ? crlf - start : std::string::npos);
        start = ended ? crlf + 2 : file.size();
        const std::size_t lineFeed = whole.find('\n');
        if (lineFeed != std::string::npos) {
            std::size_t carriageReturns = 0;
            for (std::size_t k = 0; k < lineFeed; ++k) carriageReturns += whole[k] == '\r';
            config.ambiguity =
                Ambiguity{AmbiguityKind::kLoneLineFeed, lines + 1 + carriageReturns, 0, {}};
            return config;
        }
        std::vector<std::string> parts;
        std::string part;
        for (const char character : whole) {
            if (character == '\r') {
                parts.push_back(part);
                part.clear();
            } else {
                part += character;
            }
        }
        if (!part.empty() || ended) parts.push_back(part);
        const std::size_t firstLine = lines + 1;
        for (const std::string& line : parts) {
            ++lines;
            if (line.find('\0') != std::string::npos) {
                config.ambiguity = Ambiguity{AmbiguityKind::kNulByte, lines, 0, {}};
                return config;
            }
            if (ReferenceMayBeEntry(line)) {
                if (entryLine != 0) {
                    config.ambiguity =
                        Ambiguity{AmbiguityKind::kSeveralInstallerEntries, lines, entryLine, {}};
                    return config;
                }
                entryLine = lines;
            }
            if (auto value = InstallerEntryValue(line, codePage, layout)) {
                const bool joinedBySign = line.size() == 14 || line[14] == '=';
                const bool blankFirst =
                    !value->empty() && (value->at(0) == L' ' || value->at(0) == L'\t');
                if (!joinedBySign || blankFirst) {
                    config.ambiguity =
                        Ambiguity{AmbiguityKind::kInstallerEntryReadOtherwise, lines, 0, {}};
                    return config;
                }
                config.installerName = *value;
            }
            for (const std::wstring& address : ReferenceAddresses(DecodeText(codePage, line))) {
                auto reached = ReferenceReached(files, address);
                if (!reached) {
                    config.otherAddress = address;
                    return config;
                }
                if (config.addressesOfFolder++ == 0) config.folderAsWritten = *reached;
            }
        }
        if (whole.find('\r') == std::string::npos) continue;
        for (const std::wstring& address : ReferenceAddresses(DecodeText(codePage, whole))) {
            if (!ReferenceReached(files, address)) {
                config.ambiguity =
                    Ambiguity{AmbiguityKind::kAddressAcrossLineEnd, firstLine, 0, address};
                return config;
            }
        }
    }
    return config;
}

bool SameAmbiguity(const std::optional<Ambiguity>& first, const std::optional<Ambiguity>& second) {
    if (!first || !second) return !first && !second;
    return first->kind == second->kind && first->line == second->line &&
           first->earlierLine == second->earlierLine && first->address == second->address;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned codePage = (data[0] & 0x80) != 0 ? kCodePageUtf8 : 1252;
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t count = (data[0] & 0x0F) + 1u;
    const bool expanded = (data[0] & 0x20) != 0;
    if (expanded && !file.empty()) {
        const std::string tail = file.substr(file.size() - std::min(count, file.size()));
        while (file.size() < kExpandedSize) file += tail;
    }
    const auto layout = LayoutOfCodePage(codePage);
    Require(layout.has_value());

    fuzz::MemoryFileSystem files;
    if ((data[0] & 0x40) != 0) files.readPiece = count;
    files.files[kFolder + kName] = file;
    auto judged = ReadPublishedConfig(files, kFolder, kName, codePage);
    Require(judged.ok());
    if (expanded) return 0;
    const PublishedConfig expected = Reference(files, file, codePage, *layout);
    Require(judged.value().addressesOfFolder == expected.addressesOfFolder);
    Require(judged.value().folderAsWritten == expected.folderAsWritten);
    Require(judged.value().otherAddress == expected.otherAddress);
    Require(judged.value().installerName == expected.installerName);
    Require(SameAmbiguity(judged.value().ambiguity, expected.ambiguity));
    return 0;
}
