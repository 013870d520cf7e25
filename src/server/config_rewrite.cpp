#include "server/config_rewrite.h"

#include "server/byte_search.h"
#include "server/installer_entry.h"
#include "server/line_reader.h"
#include "server/rewrite_candidates.h"
#include "server/same_folder.h"

namespace tarnwick {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kFlushSize = 256 * 1024;

Error NotRepresentable(const std::wstring& folder) {
    return Error{own_error::kNotRepresentable,
                 L"Der Verzeichnisname \"" + folder +
                     L"\" enthält Zeichen, die in der Codepage der Konfigurationsdatei nicht "
                     L"darstellbar sind"};
}

}  // namespace

void AppendReplacingOccurrences(std::string& out, std::string_view line, std::string_view find,
                                std::string_view replacement, const CodePageLayout& layout) {
    std::size_t copied = 0;    // everything before this is in `out`
    std::size_t boundary = 0;  // a character boundary at or after `copied`
    while (!find.empty()) {
        const std::size_t hit = FindBytes(line, find, boundary);
        if (hit == std::string_view::npos) break;
        while (boundary < hit) boundary += CharacterLength(layout, line, boundary);
        if (boundary != hit) continue;  // inside a multi-byte character: search on from here
        out.append(line.substr(copied, hit - copied));
        out.append(replacement);
        copied = boundary = hit + find.size();
    }
    out.append(line.substr(copied));
}

std::string ReplaceOccurrences(std::string_view line, std::string_view find,
                               std::string_view replacement, const CodePageLayout& layout) {
    std::string changed;
    AppendReplacingOccurrences(changed, line, find, replacement, layout);
    return changed;
}

Result<RewriteBytes> EncodeRewrite(unsigned codePage, const std::wstring& defaultUpdateUrl,
                                   const std::wstring& targetFolder) {
    const auto layout = LayoutOfCodePage(codePage);
    if (!layout) return SystemError(win32_error::kInvalidParameter);
    auto replacement = EncodeText(codePage, L"file://" + targetFolder);
    if (!replacement) return NotRepresentable(targetFolder);
    // A URL the code page cannot represent cannot stand in the file either.
    std::string find = EncodeText(codePage, defaultUpdateUrl).value_or("");
    return RewriteBytes{std::move(find), std::move(*replacement), codePage, *layout};
}

namespace {

// Rewrites blocks of whole lines. Between the places that NextRewriteCandidate finds, the
// bytes are copied as they stand; a line is looked at on its own only when it may be the
// installer entry, or when it holds the URL in a code page with multi-byte characters (where
// a match must start at a character boundary, counted from the line's start).
class LineBlockRewriter {
  public:
    explicit LineBlockRewriter(const RewriteBytes& rewrite)
        : rewrite_(rewrite),
          // Text with a CR in it never stands inside a line.
          find_(rewrite.find.find('\r') == std::string::npos ? std::string_view(rewrite.find)
                                                             : std::string_view()) {}

    // Appends `block` rewritten to `out`. The block starts at a line start and ends after a
    // line end, or at the end of the file.
    void Rewrite(std::string_view block, std::string& out) {
        block_ = block;
        out_ = &out;
        copied_ = 0;
        std::size_t at = 0;
        for (;;) {
            at = NextRewriteCandidate(block_, find_, at);
            if (at == std::string_view::npos) break;
            at = Handle(at);
        }
        out.append(block_.substr(copied_));
        if (!EndsWithLineEnd(block_)) out.append(kLineEnd);
    }

    // The value of the last installer entry rewritten so far.
    std::wstring TakeInstallerName() { return std::move(installerName_); }

  private:
    // Handles the candidate at `at`; returns where the search goes on.
    std::size_t Handle(std::size_t at) {
        if (IsLoneReturn(block_, at)) {
            CopyUpTo(at);
            out_->append(kLineEnd);
            return copied_ = at + 1;
        }
        if (IsLineStart(at) && StartsWithInstallerEntryName(block_.substr(at))) {
            return RewriteLine(at);
        }
        if (!IsOccurrence(at)) return at + 1;
        if (rewrite_.layout.kind != CodePageLayout::Kind::kSingleByte) {
            return RewriteLine(LineStartBefore(at));
        }
        CopyUpTo(at);
        out_->append(rewrite_.replacement);
        return copied_ = at + find_.size();
    }

    bool IsLineStart(std::size_t at) const {
        if (at == 0 || block_[at - 1] == '\r') return true;
        return block_[at - 1] == '\n' && at >= 2 && block_[at - 2] == '\r';
    }

    // The LF of a CR LF ends a line and is no part of its text.
    bool IsOccurrence(std::size_t at) const {
        if (find_.empty() || block_.compare(at, find_.size(), find_) != 0) return false;
        return !(block_[at] == '\n' && at > 0 && block_[at - 1] == '\r');
    }

    // The start of the line that holds `at`; nothing before copied_ is looked at again.
    std::size_t LineStartBefore(std::size_t at) const {
        const std::size_t carriageReturn = block_.substr(copied_, at - copied_).rfind('\r');
        if (carriageReturn == std::string_view::npos) return copied_;
        std::size_t start = copied_ + carriageReturn + 1;
        if (block_[start] == '\n') ++start;
        return start;
    }

    // Rewrites the line that starts at `start` as a whole and notes it when it is an
    // installer entry; returns the position after its end.
    std::size_t RewriteLine(std::size_t start) {
        CopyUpTo(start);
        std::size_t end = FindByte(block_, '\r', start);
        if (end == std::string_view::npos) end = block_.size();
        const std::size_t changedStart = out_->size();
        AppendReplacingOccurrences(*out_, block_.substr(start, end - start), find_,
                                   rewrite_.replacement, rewrite_.layout);
        const std::string_view changed = std::string_view(*out_).substr(changedStart);
        if (auto value = InstallerEntryValue(changed, rewrite_.codePage, rewrite_.layout)) {
            installerName_ = std::move(*value);
        }
        if (end == block_.size()) return copied_ = end;
        out_->append(kLineEnd);
        ++end;
        if (end < block_.size() && block_[end] == '\n') ++end;
        return copied_ = end;
    }

    void CopyUpTo(std::size_t at) { out_->append(block_.substr(copied_, at - copied_)); }

    // A block ends with its last line's end unless the file ended without one.
    static bool EndsWithLineEnd(std::string_view block) {
        return block.empty() || block.back() == '\r' ||
               (block.size() >= 2 && block.substr(block.size() - 2) == kLineEnd);
    }

    const RewriteBytes& rewrite_;
    const std::string_view find_;
    std::string_view block_;
    std::string* out_ = nullptr;
    std::size_t copied_ = 0;  // everything of the block before this is in out_
    std::wstring installerName_;
};

}  // namespace

Result<std::wstring> WriteRewrite(InputFile& source, OutputFile& target,
                                  const RewriteBytes& rewrite) {
    LineReader reader(source);
    LineBlockRewriter rewriter(rewrite);
    std::string pending;
    pending.reserve(kFlushSize + 64 * 1024);
    for (;;) {
        if (const auto block = reader.NextLines()) {
            rewriter.Rewrite(*block, pending);
            if (pending.size() < kFlushSize) continue;
            if (auto failure = target.Write(pending)) return *failure;
            pending.clear();
            continue;
        }
        auto more = reader.Refill();
        if (!more.ok()) return more.error();
        if (!more.value()) break;
    }
    if (!pending.empty()) {
        if (auto failure = target.Write(pending)) return *failure;
    }
    return rewriter.TakeInstallerName();
}

Result<StagedRewrite> StageRewrite(FileSystem& files, const RewriteRequest& request) {
    auto rewrite = EncodeRewrite(request.codePage, request.defaultUpdateUrl, request.targetFolder);
    if (!rewrite.ok()) return rewrite.error();
    auto source = files.OpenForCopying(request.sourceFolder + request.fileName);
    if (!source.ok()) return source.error();
    if (auto failure = RefuseSameFolder(files, request.sourceFolder, request.targetFolder)) {
        return *failure;
    }

    std::wstring installerName;
    auto write = [&](OutputFile& target) -> Status {
        auto name = WriteRewrite(*source.value(), target, rewrite.value());
        if (!name.ok()) return name.error();
        installerName = std::move(name.value());
        if (!request.approveInstaller) return std::nullopt;
        return request.approveInstaller(installerName);
    };
    auto staged = StageWrite(files, request.targetFolder, write);
    if (!staged.ok()) return staged.error();
    return StagedRewrite{std::move(staged.value()), std::move(installerName)};
}

Result<std::wstring> RewriteForLocalServer(FileSystem& files, const RewriteRequest& request) {
    auto staged = StageRewrite(files, request);
    if (!staged.ok()) return staged.error();
    if (auto failure = staged.value().file.MoveTo(request.targetFolder + request.fileName)) {
        return *failure;
    }
    return staged.value().installerName;
}

}  // namespace tarnwick
