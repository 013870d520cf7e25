/*
 * Writes the overview as aligned plain text: a table of counts per folder, then a table of the
 * pairs that need attention. Each table is made in two passes, which must yield the same cells:
 * the first measures the columns, the second writes the lines. The functions for times, shares and
 * displayable text are shared with other writers of the overview.
 */
#include "report/overview_text.h"

#include <algorithm>
#include <vector>

#include "report/report_texts.h"
#include "report/utc_time.h"

namespace tarnwick {
namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";
constexpr std::size_t kColumnGap = 2;

using Cells = std::vector<std::wstring>;

// A table whose columns are as wide as their widest cell; `rightAligned` columns hold numbers.
// The rows are made twice, once to measure and once to write, so that no table is held whole.
class Table {
  public:
    // The widths are sized from `head_`, not from the moved-from parameter, so `head_` must stay
    // declared before `widths_`. The head fixes the number of columns: a row may not have more
    // cells.
    Table(Cells head, std::vector<bool> rightAligned)
        : head_(std::move(head)), rightAligned_(std::move(rightAligned)), widths_(head_.size(), 0) {
        Measure(head_);
    }
    void Measure(const Cells& row) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths_[column] = std::max(widths_[column], row[column].size());
        }
    }
    void WriteHead(BufferedText& out) const { Write(head_, out); }
    void Write(const Cells& row, BufferedText& out) const {
        std::wstring line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            // Each row written must have been measured before: a cell wider than its column would
            // make this unsigned subtraction wrap around. In a column of width 5, a right-aligned
            // "12" gets three blanks in front.
            const std::wstring padding(widths_[column] - row[column].size(), L' ');
            if (column > 0) line += std::wstring(kColumnGap, L' ');
            line += rightAligned_[column] ? padding + row[column] : row[column] + padding;
        }
        // Drops the padding after the last cell. For a line of blanks alone, npos + 1 is 0 and the
        // whole line is erased.
        line.erase(line.find_last_not_of(L' ') + 1);
        out << line << kLineEnd;
    }

  private:
    Cells head_;
    std::vector<bool> rightAligned_;
    std::vector<std::size_t> widths_;
};

// Control characters include line breaks and tabs, which would break a table row apart. The other
// ranges are the Unicode marks, embeddings, overrides and isolates that change writing direction.
bool IsHidden(wchar_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) ||
           (character >= 0x200E && character <= 0x200F) ||
           (character >= 0x202A && character <= 0x202E) ||
           (character >= 0x2066 && character <= 0x2069);
}

Cells FolderCells(const FolderCounts& folder) {
    Cells row = {folder.folder ? ShownText(*folder.folder) : texts::kNoFolder};
    for (const PairState state : kAllStates) {
        row.push_back(std::to_wstring(folder.counts[IndexOf(state)]));
    }
    row.push_back(CurrentShare(folder));
    return row;
}

Cells PairCells(const PairRow& row, const LocalClock& local) {
    std::wstring reason = row.reason;
    // The file name is joined on before ShownText is applied, so one call covers both texts.
    if (row.aboutRecord) reason += texts::kInFileBefore + row.file + texts::kInFileAfter;
    return {ShownText(row.Computer()), ShownText(row.User()), StateName(row.state),
            ShownText(reason), ReportTimeText(row.reportedAt, local)};
}

}  // namespace

std::wstring ShownText(std::wstring text) {
    // Replaces one character by one, so the length stays as it was.
    std::replace_if(text.begin(), text.end(), IsHidden, L'\uFFFD');
    return text;
}

std::wstring ReportTimeText(const std::optional<std::int64_t>& reportedAt,
                            const LocalClock& local) {
    if (!reportedAt) return texts::kUnknownTime;
    const auto time = local(*reportedAt);
    // If the clock cannot give a local time, the time is shown in UTC and marked as such, so that
    // it is not mistaken for local time.
    if (!time) return GermanTimeText(UtcCivilTime(*reportedAt)) + L" UTC";
    return GermanTimeText(*time);
}

std::wstring CurrentShare(const FolderCounts& folder) {
    const std::size_t total = folder.Total();
    // Pairs without a published folder cannot be current: no share to tell.
    if (total == 0 || !folder.folder) return texts::kNoShare;
    // Rounded down, so that 99.6 % is not shown as all current.
    return std::to_wstring(folder.counts[IndexOf(PairState::kCurrent)] * 100 / total) + L" %";
}

void WriteOverviewText(const Overview& overview, const LocalClock& local, BufferedText& out) {
    std::size_t total = 0;
    for (const FolderCounts& folder : overview.folders) total += folder.Total();
    out << texts::kOverviewHeadBefore << ShownText(overview.reportFolder)
        << texts::kOverviewHeadMiddle << std::to_wstring(total) << texts::kOverviewHeadPairs
        << std::to_wstring(overview.rules.staleAfterDays) << texts::kOverviewHeadAfter << kLineEnd
        << kLineEnd;

    Cells head = {texts::kFolderColumn};
    for (const PairState state : kAllStates) head.push_back(StateName(state));
    head.push_back(texts::kShareColumn);
    // One flag per column: the folder, five states and the share. Table looks up a flag for each
    // cell, so a new state needs a further entry here.
    Table folders(head, {false, true, true, true, true, true, true});
    for (const FolderCounts& folder : overview.folders) folders.Measure(FolderCells(folder));
    folders.WriteHead(out);
    for (const FolderCounts& folder : overview.folders) folders.Write(FolderCells(folder), out);
    out << kLineEnd;

    const std::vector<const PairRow*> attention = AttentionOldestFirst(overview);
    // Without pairs to list, one sentence takes the place of the second table and the output ends
    // here.
    if (attention.empty()) {
        out << texts::kAllWell << kLineEnd;
        return;
    }
    Table pairs({texts::kComputerColumn, texts::kUserColumn, texts::kStateColumn,
                 texts::kReasonColumn, texts::kLastReportColumn},
                {false, false, false, false, false});
    // Cells are made anew for measuring and for writing, so `local` has to give the same answer
    // for the same moment both times.
    for (const PairRow* row : attention) pairs.Measure(PairCells(*row, local));
    pairs.WriteHead(out);
    for (const PairRow* row : attention) pairs.Write(PairCells(*row, local), out);
}

}  // namespace tarnwick
