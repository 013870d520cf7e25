/*
 * Turns a folder of record files into one row per record with counts per published folder, and
 * offers a filtered and two ordered views of the result. ReadReportFolder lists the folder,
 * ReadPair reads and judges each candidate, and Collector files the row under its folder. A row
 * refers to its folder by index, so Collector::Finish and KeepOnlyFolder, which reorder or drop
 * folders, must renumber the rows as well. The two functions at the end return pointers into
 * Overview::pairs, valid only while that vector is left unchanged.
 */
#include "report/overview.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <string_view>
#include <tuple>

#include "report/record_name.h"
#include "report/report_texts.h"
#include "server/staged_file.h"
#include "server/target_folder.h"

namespace tarnwick {
namespace {

// A folder's spelling without regard to the case of letters, as IsSameFileName compares.
std::wstring Folded(std::wstring text) {
    for (wchar_t& character : text) {
        // Covers a to z and the Latin-1 small letters, whose capitals lie 0x20 lower: 0xE4 (ä)
        // becomes 0xC4 (Ä). 0xF7 is the division sign, and 0xFF is left out because its capital is
        // not in this block.
        if ((character >= L'a' && character <= L'z') ||
            (character >= 0xE0 && character <= 0xFE && character != 0xF7)) {
            character = static_cast<wchar_t>(character - 0x20);
        }
    }
    return text;
}

bool IsGone(const Error& error) {
    return error.code == win32_error::kFileNotFound || error.code == win32_error::kPathNotFound;
}

// Reads a whole record into `buffer`, which holds one byte more than the largest record and
// serves every record of a folder (it is neither cleared nor grown per file); `filled` is
// how much of it the record took.
Status ReadBounded(InputFile& file, std::string& buffer, std::size_t& filled) {
    filled = 0;
    // A read may deliver fewer bytes than asked for, so it goes on until a read gives nothing or
    // the buffer is full. A full buffer means the file exceeds kLargestRecord, which ReadPair
    // checks. Bytes beyond `filled` are left over from earlier records.
    while (filled < buffer.size()) {
        auto count = file.Read(buffer.data() + filled, buffer.size() - filled);
        if (!count.ok()) return count.error();
        if (count.value() == 0) break;
        filled += count.value();
    }
    return std::nullopt;
}

// Collects the rows and counts them per published folder.
class Collector {
  public:
    explicit Collector(Overview& overview) : overview_(overview) {}

    // The index given here is provisional, in the order in which folders are first met; Finish
    // replaces it. Counting and storing the row together keeps the counts equal to the number of
    // rows.
    void Add(PairRow row, const std::optional<std::wstring>& folder) {
        row.folder = FolderIndex(folder);
        ++overview_.folders[row.folder].counts[IndexOf(row.state)];
        overview_.pairs.push_back(std::move(row));
    }

    // The published folders in the order of their names, the pairs without one last.
    void Finish() {
        // Sorts indices rather than the folders, so that the old position of each is still known
        // when the rows are renumbered.
        std::vector<std::uint32_t> order(overview_.folders.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](std::uint32_t left, std::uint32_t right) {
            const auto& first = overview_.folders[left].folder;
            const auto& second = overview_.folders[right].folder;
            if (!first || !second) return first.has_value() && !second.has_value();
            return Folded(*first) < Folded(*second);
        });
        // `place` maps an old index to the new one. With folders met in the order B, none, A,
        // `order` becomes 2, 0, 1 and `place` becomes 1, 2, 0. The folders are moved out only now,
        // as the comparison above still reads their names.
        std::vector<std::uint32_t> place(order.size());
        std::vector<FolderCounts> sorted;
        for (std::uint32_t at = 0; at < order.size(); ++at) {
            place[order[at]] = at;
            sorted.push_back(std::move(overview_.folders[order[at]]));
        }
        overview_.folders = std::move(sorted);
        for (PairRow& row : overview_.pairs) row.folder = place[row.folder];
    }

  private:
    // The first spelling met is the one stored and shown; later ones that differ only in case find
    // the same key. The indices hold until Finish reorders the folders, so nothing may be added
    // after it.
    std::uint32_t FolderIndex(const std::optional<std::wstring>& folder) {
        const std::wstring key = folder ? Folded(*folder) : std::wstring();
        const auto found = indices_.find(key);
        if (found != indices_.end()) return found->second;
        const auto index = static_cast<std::uint32_t>(overview_.folders.size());
        overview_.folders.push_back(FolderCounts{folder, {}});
        indices_.emplace(key, index);
        return index;
    }

    Overview& overview_;
    // Folded spelling of each folder (empty: none) to its index.
    std::map<std::wstring, std::uint32_t> indices_;
};

// By identity, where both can be reached from here.
bool IsSameFolder(FileSystem& files, const std::wstring& first, const std::wstring& second) {
    // An error, such as a folder that cannot be reached, counts as not the same.
    auto same = files.IsSameFolder(first, second);
    return same.ok() && same.value();
}

// The row of a record that could not be read or understood: no time, so it sorts before the dated
// ones. The folder index 0 is a placeholder that Collector::Add overwrites.
PairRow FaultRow(const std::wstring& file, std::wstring reason) {
    return PairRow{file, std::move(reason), std::nullopt, 0, PairState::kProblem, true};
}

// Reads and judges one record file. Nothing where it is no record after all: a link, a pipe or
// a device (which the listing may show as a file), or a file removed since it was listed.
std::optional<std::pair<PairRow, std::optional<std::wstring>>> ReadPair(FolderReader& reader,
                                                                        const FolderEntry& entry,
                                                                        const JudgingRules& rules,
                                                                        std::string& buffer) {
    using Read = std::pair<PairRow, std::optional<std::wstring>>;
    const auto name = SplitRecordName(entry.name);
    if (!name) return Read{FaultRow(entry.name, texts::kBadRecordName), std::nullopt};
    // The listed size spares opening a file that is plainly too large; the bytes really read are
    // checked again below, since the file may have grown since the listing.
    if (entry.size > kLargestRecord) {
        return Read{FaultRow(entry.name, texts::kRecordTooLarge), std::nullopt};
    }
    auto file = reader.OpenFile(entry.name);
    if (!file.ok()) {
        if (file.error().code == own_error::kNotAFile || IsGone(file.error())) return std::nullopt;
        return Read{FaultRow(entry.name, texts::kRecordUnreadable + file.error().description),
                    std::nullopt};
    }
    std::size_t filled = 0;
    const Status failure = ReadBounded(*file.value(), buffer, filled);
    if (failure) {
        return Read{FaultRow(entry.name, texts::kRecordUnreadable + failure->description),
                    std::nullopt};
    }
    // A view into the shared buffer, valid until the next record is read. It must end at `filled`,
    // or the tail of an earlier, longer record would be parsed too.
    const std::string_view bytes(buffer.data(), filled);
    if (bytes.size() > kLargestRecord) {
        return Read{FaultRow(entry.name, texts::kRecordTooLarge), std::nullopt};
    }
    auto record = ParseRecord(bytes);
    if (!record.ok()) {
        return Read{FaultRow(entry.name, Quoted(record.error().description)), std::nullopt};
    }
    Judgement judgement = JudgeRecord(record.value(), *name, rules);
    // A row counts towards a folder only if its record is sound, its state is not kNotConnected
    // and it names an update location. All others end up in the entry without a folder.
    const bool published = judgement.state != PairState::kNotConnected && !judgement.aboutRecord &&
                           !record.value().localUpdateUrl.empty();
    std::optional<std::wstring> folder;
    if (published) folder = NormalizeFolder(record.value().localUpdateUrl);
    std::optional<std::int64_t> reportedAt;
    // The time of a record that is itself at fault is not used, so a date from the future neither
    // appears nor affects the order.
    if (!judgement.aboutRecord) reportedAt = record.value().reportedAt;
    return Read{PairRow{entry.name, std::move(judgement.reason), reportedAt, 0, judgement.state,
                        judgement.aboutRecord},
                folder};
}

// Folded, so that case does not split the order; the file name comes last to settle rows with
// equal computer and user, such as those whose names cannot be split.
std::tuple<std::wstring, std::wstring, std::wstring> NameKey(const PairRow& row) {
    return {Folded(row.Computer()), Folded(row.User()), Folded(row.file)};
}

}  // namespace

// Split anew from the file name on each call instead of being stored, which keeps the rows small.
std::wstring PairRow::Computer() const {
    const auto name = SplitRecordName(file);
    return name ? name->computer : std::wstring();
}

std::wstring PairRow::User() const {
    const auto name = SplitRecordName(file);
    return name ? name->user : std::wstring();
}

std::size_t FolderCounts::Total() const {
    return std::accumulate(counts.begin(), counts.end(), std::size_t{0});
}

Result<Overview> ReadReportFolder(FileSystem& files, const std::wstring& folder,
                                  const JudgingRules& rules) {
    auto reader = files.OpenFolder(folder);
    if (!reader.ok()) return reader.error();
    Overview overview{folder, rules, {}, {}};
    // Holds a reference to `overview`, which therefore has to be declared first.
    Collector collector(overview);
    std::string buffer(kLargestRecord + 1, '\0');  // one buffer for every record
    for (;;) {
        auto entry = reader.value()->Next();
        // An error while listing discards the rows gathered so far: a partial overview would look
        // like a complete one. Faults of single records become rows instead.
        if (!entry.ok()) return entry.error();
        if (!entry.value()) break;
        const FolderEntry& found = *entry.value();
        if (found.kind != EntryKind::kFile || IsTemporaryName(found.name) ||
            !IsRecordFile(found.name)) {
            continue;
        }
        auto read = ReadPair(*reader.value(), found, rules, buffer);
        if (read) collector.Add(std::move(read->first), read->second);
    }
    // Needed once after the last Add: until then the folders are unsorted and the rows carry
    // provisional indices.
    collector.Finish();
    return overview;
}

void KeepOnlyFolder(Overview& overview, FileSystem& files, const std::wstring& folder) {
    const std::wstring wanted = NormalizeFolder(folder);
    // UINT32_MAX marks a folder that is dropped. For folders X, Y and none with Y wanted, `place`
    // becomes UINT32_MAX, 0, UINT32_MAX.
    std::vector<std::uint32_t> place(overview.folders.size(), UINT32_MAX);
    std::vector<FolderCounts> kept;
    for (std::uint32_t at = 0; at < overview.folders.size(); ++at) {
        const auto& published = overview.folders[at].folder;
        if (!published) continue;
        // The spelling is compared first, so the file system is asked only when it differs.
        // Several entries can match, when records name one folder by different paths; each stays
        // an entry of its own.
        if (Folded(*published) == Folded(wanted) || IsSameFolder(files, wanted, *published)) {
            place[at] = static_cast<std::uint32_t>(kept.size());
            kept.push_back(std::move(overview.folders[at]));
        }
    }
    if (kept.empty()) kept.push_back(FolderCounts{wanted, {}});
    overview.folders = std::move(kept);
    // Rows are erased before the rest are renumbered, because `place` is indexed by the old
    // numbers. A renumbered row looked up again would give a wrong result.
    std::erase_if(overview.pairs,
                  [&place](const PairRow& row) { return place[row.folder] == UINT32_MAX; });
    for (PairRow& row : overview.pairs) row.folder = place[row.folder];
}

std::vector<const PairRow*> AttentionOldestFirst(const Overview& overview) {
    std::vector<const PairRow*> pairs;
    for (const PairRow& row : overview.pairs) {
        if (NeedsAttention(row.state)) pairs.push_back(&row);
    }
    std::sort(pairs.begin(), pairs.end(), [](const PairRow* left, const PairRow* right) {
        // INT64_MIN puts rows without a time ahead of those that have one.
        const auto leftTime = left->reportedAt.value_or(INT64_MIN);
        const auto rightTime = right->reportedAt.value_or(INT64_MIN);
        if (leftTime != rightTime) return leftTime < rightTime;
        return NameKey(*left) < NameKey(*right);
    });
    return pairs;
}

std::vector<const PairRow*> PairsByName(const Overview& overview) {
    std::vector<const PairRow*> pairs;
    for (const PairRow& row : overview.pairs) pairs.push_back(&row);
    std::sort(pairs.begin(), pairs.end(), [](const PairRow* left, const PairRow* right) {
        return NameKey(*left) < NameKey(*right);
    });
    return pairs;
}

}  // namespace tarnwick
