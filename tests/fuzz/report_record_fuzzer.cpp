// Fuzzes the reading and judging of a workstation's record and the overview made of it: any
// bytes give exactly one row, within its bounds, whose text, JSON and page stay well-formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/memory_file_system.h"
#include "platform/utf8.h"
#include "report/overview.h"
#include "report/overview_json.h"
#include "report/overview_page.h"
#include "report/overview_text.h"
#include "report/utc_time.h"

namespace {

using namespace tarnwick;

const std::wstring kFolder = L"\\\\srv\\berichte\\";
constexpr std::int64_t kNow = 1797411600;  // 2026-12-16T09:00:00Z

void Require(bool condition) {
    if (!condition) std::abort();
}

std::wstring Written(const std::function<void(BufferedText&)>& write) {
    std::wstring text;
    BufferedText out([&text](std::wstring_view piece) { text += piece; });
    write(out);
    out.Flush();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::MemoryFileSystem files;
    files.files[kFolder + L"anna@PC1.json"] =
        std::string(reinterpret_cast<const char*>(data), size);
    auto overview = ReadReportFolder(files, kFolder, JudgingRules{kNow, 7});
    Require(overview.ok());
    Require(overview.value().pairs.size() == 1);
    const PairRow& row = overview.value().pairs[0];
    Require(row.reason.size() <= 2 * kLongestQuote + 200);
    Require(!row.reportedAt || *row.reportedAt <= kNow + kClockTolerance);
    Require(row.state != PairState::kCurrent || row.reason.empty());
    std::size_t total = 0;
    for (const FolderCounts& folder : overview.value().folders) total += folder.Total();
    Require(total == 1);

    const LocalClock local = [](std::int64_t moment) { return UtcCivilTime(moment); };
    Written([&](BufferedText& out) { WriteOverviewText(overview.value(), local, out); });
    const std::wstring json =
        Written([&](BufferedText& out) { WriteOverviewJson(overview.value(), out); });
    Require(nlohmann::json::accept(utf8::Encode(json).value()));
    const std::wstring page =
        Written([&](BufferedText& out) { WriteOverviewPage(overview.value(), local, out); });
    // Whatever the record says, the page's markup is its own: as many elements as a page of
    // one pair has, and no script.
    Require(page.find(L"<script") == std::wstring::npos);
    Require(page.find(L"<bdi>") != std::wstring::npos);
    for (std::size_t open = page.find(L"<bdi>"); open != std::wstring::npos;
         open = page.find(L"<bdi>", open + 1)) {
        const std::size_t close = page.find(L"</bdi>", open);
        Require(close != std::wstring::npos);
        Require(page.find(L'<', open + 5) == close);
    }
    return 0;
}
