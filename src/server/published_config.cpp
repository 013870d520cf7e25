#include "server/published_config.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/code_page.h"
#include "platform/windows_path.h"
#include "server/byte_search.h"
#include "server/crlf_line_reader.h"
#include "server/file_address.h"
#include "server/installer_entry.h"

namespace tarnwick {
namespace {

// Judges where addresses lead. A file may name the same address on every one of its lines:
// each is resolved once (up to a bound on what is kept), and each spelling of a folder that
// needs a look at the file system gets one.
class AddressJudge {
  public:
    AddressJudge(FileSystem& files, const std::wstring& folder) : files_(files), folder_(folder) {}

    // The folder that `address` leads into, as the address spells it once resolved, when that
    // is the folder: the same name, or another spelling of the same folder (by identity).
    std::optional<std::wstring> FolderReachedBy(std::wstring_view address) {
        const std::wstring key(address);
        const auto known = reached_.find(key);
        if (known != reached_.end()) return known->second;
        auto reached = Judge(address);
        if (reached_.size() >= kMostKeptAddresses) reached_.clear();
        reached_.emplace(key, reached);
        return reached;
    }

  private:
    static constexpr std::size_t kMostKeptAddresses = 4096;

    std::optional<std::wstring> Judge(std::wstring_view address) {
        const auto resolved = ResolveFileAddress(address);
        // A path without a drive or server leads wherever the reader happens to stand.
        if (!resolved || !files_.IsFullPath(*resolved)) return std::nullopt;
        const std::vector<std::wstring> candidates = FoldersOfAddress(*resolved);
        for (const std::wstring& candidate : candidates) {
            if (IsSameFileName(candidate, folder_)) return candidate;
        }
        for (const std::wstring& candidate : candidates) {
            if (IsSameFolder(candidate)) return candidate;
        }
        return std::nullopt;
    }

    bool IsSameFolder(const std::wstring& candidate) {
        const auto known = sameFolder_.find(candidate);
        if (known != sameFolder_.end()) return known->second;
        auto same = files_.IsSameFolder(candidate, folder_);
        const bool isSame = same.ok() && same.value();
        sameFolder_.emplace(candidate, isSame);
        return isSame;
    }

    FileSystem& files_;
    const std::wstring& folder_;
    std::unordered_map<std::wstring, bool> sameFolder_;
    std::unordered_map<std::wstring, std::optional<std::wstring>> reached_;
};

// Every code page writes ASCII as single bytes, so a line without "://" in its bytes holds no
// address, and need not be decoded.
bool MayHoldAddress(std::string_view bytes) {
    return FindBytes(bytes, "://") != std::string_view::npos;
}

std::size_t CountOf(std::string_view text, char wanted) {
    std::size_t count = 0;
    for (const char character : text) count += character == wanted ? 1 : 0;
    return count;
}

// Whether a reader of INI files takes the same name from the installer entry `line` as
// Tarnwick does (`value`): one that drops blanks around "=" reads "ServerFileName = a.exe" as
// "a.exe", where Tarnwick reads "= a.exe", and "ServerFileName= a.exe" as "a.exe", where
// Tarnwick reads " a.exe", another file.
bool IsReadAlikeEntry(std::string_view line, std::wstring_view value) {
    constexpr std::size_t kSeparator = 14;  // after "ServerFileName"
    if (line.size() <= kSeparator || line[kSeparator] != '=') return line.size() == kSeparator;
    return value.empty() || (value.front() != L' ' && value.front() != L'\t');
}

// Reads the file's lines both ways at once: as a line that ends only at CR LF, and as the
// lines that Tarnwick makes of it, split again at each lone CR.
class PublishedConfigReader {
  public:
    PublishedConfigReader(FileSystem& files, const std::wstring& folder, unsigned codePage,
                          const CodePageLayout& layout)
        : judge_(files, folder), codePage_(codePage), layout_(layout) {}

    // Reads the whole file, or up to what refuses it.
    Result<PublishedConfig> Read(InputFile& file) {
        CrLfLineReader reader(file);
        for (;;) {
            auto next = reader.Next();
            if (!next.ok()) return next.error();
            const CrLfLine& line = next.value();
            switch (line.kind) {
                case CrLfLine::Kind::kEnd:
                    return std::move(config_);
                case CrLfLine::Kind::kLoneLineFeed:
                    return Ambiguous(Ambiguity{AmbiguityKind::kLoneLineFeed,
                                               lines_ + 1 + CountOf(line.text, '\r'),
                                               0,
                                               {}});
                case CrLfLine::Kind::kOverTheBound:
                    return Ambiguous(
                        Ambiguity{AmbiguityKind::kLineOverTheBound, lines_ + 1, 0, {}});
                case CrLfLine::Kind::kLine:
                    if (!TakeLine(line.text, line.ended)) return std::move(config_);
                    break;
            }
        }
    }

  private:
    Result<PublishedConfig> Ambiguous(Ambiguity ambiguity) {
        config_.ambiguity = std::move(ambiguity);
        return std::move(config_);
    }

    // Takes Tarnwick's lines of `text`, then `text` as a whole; false when the file is refused.
    bool TakeLine(std::string_view text, bool ended) {
        const std::size_t firstLine = lines_ + 1;
        std::size_t start = 0;
        for (std::size_t carriageReturn = text.find('\r'); carriageReturn != std::string_view::npos;
             carriageReturn = text.find('\r', start)) {
            if (!TakeTarnwickLine(text.substr(start, carriageReturn - start))) return false;
            start = carriageReturn + 1;
        }
        // A CR at the very end of the file ends its last line; no line follows it.
        if ((start < text.size() || ended) && !TakeTarnwickLine(text.substr(start))) return false;
        if (start == 0 || !MayHoldAddress(text)) return true;
        const std::wstring whole = DecodeText(codePage_, text);
        for (const std::wstring_view address : FileAddressesIn(whole)) {
            if (!judge_.FolderReachedBy(address)) {
                config_.ambiguity = Ambiguity{AmbiguityKind::kAddressAcrossLineEnd, firstLine, 0,
                                              std::wstring(address)};
                return false;
            }
        }
        return true;
    }

    bool TakeTarnwickLine(std::string_view line) {
        ++lines_;
        if (line.find('\0') != std::string_view::npos) {
            config_.ambiguity = Ambiguity{AmbiguityKind::kNulByte, lines_, 0, {}};
            return false;
        }
        if (MayBeTakenAsInstallerEntry(line)) {
            if (entryLine_ != 0) {
                config_.ambiguity =
                    Ambiguity{AmbiguityKind::kSeveralInstallerEntries, lines_, entryLine_, {}};
                return false;
            }
            entryLine_ = lines_;
        }
        if (auto value = InstallerEntryValue(line, codePage_, layout_)) {
            if (!IsReadAlikeEntry(line, *value)) {
                config_.ambiguity =
                    Ambiguity{AmbiguityKind::kInstallerEntryReadOtherwise, lines_, 0, {}};
                return false;
            }
            config_.installerName = std::move(*value);
        }
        if (!MayHoldAddress(line)) return true;
        const std::wstring decoded = DecodeText(codePage_, line);
        for (const std::wstring_view address : FileAddressesIn(decoded)) {
            auto reached = judge_.FolderReachedBy(address);
            if (!reached) {
                config_.otherAddress = address;
                return false;
            }
            if (config_.addressesOfFolder++ == 0) config_.folderAsWritten = std::move(*reached);
        }
        return true;
    }

    AddressJudge judge_;
    unsigned codePage_;
    const CodePageLayout& layout_;
    PublishedConfig config_;
    std::size_t lines_ = 0;      // Tarnwick's lines taken so far
    std::size_t entryLine_ = 0;  // the line of the first installer entry; 0 before one
};

}  // namespace

Result<PublishedConfig> ReadPublishedConfig(FileSystem& files, const std::wstring& folder,
                                            const std::wstring& configName, unsigned codePage) {
    const auto layout = LayoutOfCodePage(codePage);
    if (!layout) return SystemError(win32_error::kInvalidParameter);
    auto file = files.OpenForReading(folder + configName);
    if (!file.ok()) return file.error();
    PublishedConfigReader reader(files, folder, codePage, *layout);
    return reader.Read(*file.value());
}

}  // namespace tarnwick
