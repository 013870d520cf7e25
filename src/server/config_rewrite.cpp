#include "server/config_rewrite.h"

#include "server/byte_search.h"
#include "server/installer_entry.h"
#include "server/line_reader.h"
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

Result<std::wstring> WriteRewrite(InputFile& source, OutputFile& target,
                                  const RewriteBytes& rewrite) {
    // Lines that need no change (no URL in them, ending in CR LF already) are copied as runs
    // straight from the reader's buffer; the others are changed into the block that is
    // written next. No line costs an allocation or a copy of its own.
    const std::string_view find = rewrite.find;
    std::wstring installerName;
    LineReader reader(source);
    std::string pending;
    pending.reserve(kFlushSize + 64 * 1024);
    std::string_view run;  // unchanged lines, one after the other in the reader's buffer
    for (;;) {
        const auto line = reader.NextBuffered();
        if (!line) {
            // The run's bytes move when the reader refills its buffer.
            pending.append(run);
            run = {};
            auto more = reader.Refill();
            if (!more.ok()) return more.error();
            if (!more.value()) break;
            continue;
        }
        const bool unchanged =
            line->raw.size() == line->text.size() + kLineEnd.size() &&
            line->raw.substr(line->text.size()) == kLineEnd &&
            (find.empty() || FindBytes(line->text, find) == std::string_view::npos);
        std::string_view changed = line->text;
        if (unchanged) {
            if (run.data() + run.size() == line->raw.data()) {
                run = std::string_view(run.data(), run.size() + line->raw.size());
            } else {
                pending.append(run);
                run = line->raw;
            }
        } else {
            pending.append(run);
            run = {};
            const std::size_t start = pending.size();
            AppendReplacingOccurrences(pending, line->text, find, rewrite.replacement,
                                       rewrite.layout);
            changed = std::string_view(pending).substr(start);
        }
        if (auto value = InstallerEntryValue(changed, rewrite.codePage, rewrite.layout)) {
            installerName = std::move(*value);
        }
        if (!unchanged) pending.append(kLineEnd);
        if (pending.size() >= kFlushSize) {
            if (auto failure = target.Write(pending)) return *failure;
            pending.clear();
        }
    }
    if (!pending.empty()) {
        if (auto failure = target.Write(pending)) return *failure;
    }
    return installerName;
}

Result<StagedRewrite> StageRewrite(FileSystem& files, const RewriteRequest& request) {
    auto rewrite = EncodeRewrite(request.codePage, request.defaultUpdateUrl, request.targetFolder);
    if (!rewrite.ok()) return rewrite.error();
    auto source = files.OpenForReading(request.sourceFolder + request.fileName);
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
