// Fuzzes the installer-name scan and the rewrite of the configuration file against a plain
// reference of the rules. The first byte picks the code page and the length of the URL to
// replace; the URL's bytes follow; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/memory_file_system.h"
#include "platform/code_page.h"
#include "server/config_rewrite.h"
#include "server/installer_entry.h"

namespace {

using namespace tarnwick;

const std::wstring kProgram = L"C:\\Program\\";
const std::wstring kTarget = L"\\\\srv\\upd\\";
const std::wstring kName = L"update.ini";

void Require(bool condition) {
    if (!condition) std::abort();
}

// Lines end at CR or CR LF; a lone LF belongs to the line.
std::vector<std::string> ReferenceLines(const std::string& file) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] != '\r') {
            line += file[i];
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (i + 1 < file.size() && file[i + 1] == '\n') ++i;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool IsEntry(const std::string& line) {
    static const std::string name = "serverfilename";
    if (line.size() < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    }
    return true;
}

std::wstring ReferenceName(const std::vector<std::string>& lines, unsigned codePage,
                           const CodePageLayout& layout) {
    std::wstring name;
    for (const std::string& line : lines) {
        if (!IsEntry(line)) continue;
        std::size_t start = 14;
        if (start < line.size()) start += CharacterLength(layout, line, start);
        name.clear();
        for (const wchar_t character : DecodeText(codePage, line.substr(start))) {
            if (character != L'"') name += character;
        }
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned codePage = (data[0] & 0x80) != 0 ? kCodePageUtf8 : 1252;
    const std::size_t urlLength = std::min<std::size_t>((data[0] & 0x0F) + 1, size - 1);
    const std::string urlBytes(reinterpret_cast<const char*>(data + 1), urlLength);
    const std::string file(reinterpret_cast<const char*>(data + 1 + urlLength),
                           size - 1 - urlLength);
    const auto layout = LayoutOfCodePage(codePage);
    Require(layout.has_value());
    const std::wstring url = DecodeText(codePage, urlBytes);

    fuzz::MemoryFileSystem files;
    files.files[kProgram + kName] = file;
    auto input = files.OpenForReading(kProgram + kName);
    auto scanned = ScanInstallerName(*input.value(), codePage);
    const std::vector<std::string> lines = ReferenceLines(file);
    Require(scanned.ok() && scanned.value() == ReferenceName(lines, codePage, *layout));

    auto rewritten =
        RewriteForLocalServer(files, RewriteRequest{kProgram, kTarget, kName, url, codePage});
    Require(rewritten.ok());
    Require(files.files.size() == 2);
    Require(files.files[kProgram + kName] == file);

    // Every source line comes out in order, ending in CR LF, with the URL replaced and every
    // other byte as it was.
    const std::string find = EncodeText(codePage, url).value_or("");
    const std::string replacement = "file://" + EncodeText(codePage, kTarget).value();
    std::string expected;
    std::vector<std::string> changedLines;
    for (const std::string& line : lines) {
        std::string changed;
        std::size_t position = 0;
        while (position < line.size()) {
            if (!find.empty() && line.compare(position, find.size(), find) == 0) {
                changed += replacement;
                position += find.size();
            } else {
                const std::size_t length = CharacterLength(*layout, line, position);
                changed.append(line, position, length);
                position += length;
            }
        }
        changedLines.push_back(changed);
        expected += changed + "\r\n";
    }
    Require(files.files[kTarget + kName] == expected);
    Require(rewritten.value() == ReferenceName(changedLines, codePage, *layout));
    return 0;
}
