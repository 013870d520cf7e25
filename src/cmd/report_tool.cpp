/*
 * Turns the command line into a ReportCall, reads the report folder into one Overview and renders
 * that as text or JSON and, when asked, also as a page. Parsing touches no file, so a wrong call
 * ends before any path is resolved. Reading comes next, then the optional narrowing to one folder,
 * so both renderings show the same narrowed data. The page is written last: when it fails, the
 * overview has already gone to the output and only the exit code and the error text tell of it.
 */
#include "cmd/report_tool.h"

#include <optional>

#include "cmd/command_line_tool.h"
#include "cmd/tool_texts.h"
#include "core/installation.h"
#include "report/overview.h"
#include "report/overview_json.h"
#include "report/overview_page.h"
#include "report/overview_text.h"
#include "report/page_file.h"
#include "report/report_texts.h"
#include "server/target_folder.h"

namespace tarnwick {
namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";
constexpr wchar_t kJsonOption[] = L"--json";
// The options that take a value include the "=", so a bare "--html" matches none of them and makes
// the call malformed.
constexpr wchar_t kHtmlOption[] = L"--html=";
constexpr wchar_t kStaleAfterOption[] = L"--stale-after=";
constexpr wchar_t kFolderOption[] = L"--folder=";
constexpr std::int64_t kDefaultStaleAfterDays = 7;
constexpr std::int64_t kLongestStaleAfterDays = 3650;

// An empty optional also means "not seen yet": Parse uses that to refuse a repeated option.
struct ReportCall {
    std::vector<std::wstring> words;  // the command's name first
    bool json = false;
    std::optional<std::wstring> html;
    std::optional<std::int64_t> staleAfterDays;
    std::optional<std::wstring> folder;
    bool wellFormed = true;
};

// Takes whole days from 1 to 3650 in plain digits: "0007" gives 7, while "0", "-1", "3651" and an
// empty text give nothing.
std::optional<std::int64_t> Days(const std::wstring& text) {
    // Four digits at most keep std::stol from throwing on a huge number; the digit test rules out
    // the signs and blanks that it would accept.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of(L"0123456789") != std::wstring::npos) {
        return std::nullopt;
    }
    const std::int64_t days = std::stol(text);
    if (days < 1 || days > kLongestStaleAfterDays) return std::nullopt;
    return days;
}

// The value of an option that names a file or folder: blanks and quotes alone name none.
std::optional<std::wstring> PathValue(const std::wstring& argument, std::size_t prefix) {
    std::wstring value = argument.substr(prefix);
    if (IsBlankFolder(value)) return std::nullopt;
    return value;
}

ReportCall Parse(const std::vector<std::wstring>& arguments) {
    ReportCall call;
    // Once wellFormed is false it stays false, so a later valid value cannot make up for a blank
    // one.
    auto take = [&call](std::optional<std::wstring>& option, const std::wstring& argument,
                        const wchar_t* name) {
        option = PathValue(argument, std::wstring_view(name).size());
        call.wellFormed = call.wellFormed && option.has_value();
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        // The first argument is a word whatever it looks like; after it, a leading "--" marks an
        // option, so a folder's name cannot begin that way.
        if (i == 0 || argument.rfind(L"--", 0) != 0) {
            call.words.push_back(argument);
        } else if (argument == kJsonOption && !call.json) {
            call.json = true;
        } else if (argument.rfind(kHtmlOption, 0) == 0 && !call.html) {
            take(call.html, argument, kHtmlOption);
        } else if (argument.rfind(kFolderOption, 0) == 0 && !call.folder) {
            take(call.folder, argument, kFolderOption);
        } else if (argument.rfind(kStaleAfterOption, 0) == 0 && !call.staleAfterDays) {
            call.staleAfterDays =
                Days(argument.substr(std::wstring_view(kStaleAfterOption).size()));
            call.wellFormed = call.wellFormed && call.staleAfterDays.has_value();
        } else {
            // Unknown options end here, and so do repeated ones, because the branches above
            // require their field to be unset.
            call.wellFormed = false;
        }
    }
    // Exactly the command's name and one report folder.
    call.wellFormed = call.wellFormed && call.words.size() == 2;
    return call;
}

// A folder as the command line names it: cleaned like a typed one, a relative one taken from
// the current folder.
Result<std::wstring> ResolveFolder(FileSystem& files, const std::wstring& argument) {
    auto full = files.FullPath(NormalizeFolder(argument));
    if (!full.ok()) return full.error();
    return AsFolder(full.value());
}

// The page's path: like a folder, without the final "\".
Result<std::wstring> ResolvePage(FileSystem& files, const std::wstring& argument) {
    auto full = files.FullPath(NormalizeFolder(argument));
    if (!full.ok()) return full.error();
    std::wstring path = full.value();
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::int64_t SecondsSinceEpoch(std::chrono::system_clock::time_point now) {
    return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

}  // namespace

int RunReportTool(const std::vector<std::wstring>& arguments, const Services& services,
                  TextSink& output, TextSink& errors) {
    const ReportCall call = Parse(arguments);
    // The order matters: a call without arguments has no words, and back() is reached only when
    // there are two.
    if (!call.wellFormed || IsBlankFolder(call.words.back())) {
        if (call.words.size() == 2 && IsBlankFolder(call.words.back())) {
            errors.Write(texts::kFolderMissing);
        }
        errors.Write(texts::kToolUsage);
        return kToolWrongUsage;
    }
    FileSystem& files = services.files;
    auto folder = ResolveFolder(files, call.words[1]);
    const JudgingRules rules{SecondsSinceEpoch(services.utcClock()),
                             call.staleAfterDays.value_or(kDefaultStaleAfterDays)};
    // A folder that could not be resolved passes its error on here, so one branch reports both
    // kinds of failure.
    Result<Overview> overview = folder.ok() ? ReadReportFolder(files, folder.value(), rules)
                                            : Result<Overview>(folder.error());
    if (!overview.ok()) {
        errors.Write(
            texts::kReportFolderUnreadableBefore + (folder.ok() ? folder.value() : call.words[1]) +
            texts::kReportFolderUnreadableAfter + overview.error().description + L"." + kLineEnd);
        return kToolFailed;
    }
    if (call.folder) {
        auto only = ResolveFolder(files, *call.folder);
        // A name that cannot be resolved is compared as it was typed instead of failing the
        // command.
        KeepOnlyFolder(overview.value(), files, only.ok() ? only.value() : *call.folder);
    }
    const LocalClock local = services.localTime;
    BufferedText out([&output](std::wstring_view text) { output.Write(text); });
    if (call.json) {
        WriteOverviewJson(overview.value(), out);
    } else {
        WriteOverviewText(overview.value(), local, out);
    }
    // Sends out what is still buffered before the line about the page, which goes to the output
    // directly.
    out.Flush();
    if (!call.html) return kToolSucceeded;
    auto page = ResolvePage(files, *call.html);
    // An empty Status means success; a path that could not be resolved becomes a failure without a
    // write being tried.
    Status failure = page.ok()
                         ? WritePageFile(files, page.value(),
                                         [&](BufferedText& pageOut) {
                                             WriteOverviewPage(overview.value(), local, pageOut);
                                         })
                         : Status(page.error());
    const std::wstring shown = page.ok() ? page.value() : *call.html;
    if (failure) {
        errors.Write(texts::kPageNotWrittenBefore + shown + texts::kPageNotWrittenAfter +
                     failure->description + L"." + kLineEnd);
        return kToolFailed;
    }
    // With --json the output stays a single JSON document, so the success line is left out.
    if (!call.json)
        output.Write(texts::kPageWrittenBefore + shown + texts::kPageWrittenAfter + kLineEnd);
    return kToolSucceeded;
}

}  // namespace tarnwick
