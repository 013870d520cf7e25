// The fleet overview: every computer-and-user pair of a report folder in its state, and the
// count of each state per published folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "report/judgement.h"
#include "report/pair_state.h"

namespace tarnwick {

// One record file and its judgement. Only what the overview shows is kept, so that a folder
// of many records takes little memory.
struct PairRow {
    std::wstring file;    // the record's file name, which names the pair
    std::wstring reason;  // see Judgement
    std::optional<std::int64_t> reportedAt;
    std::uint32_t folder = 0;  // index into Overview::folders
    PairState state = PairState::kProblem;
    bool aboutRecord = false;

    // The pair as the file name gives it; empty where the name has not the form of a record's.
    std::wstring Computer() const;
    std::wstring User() const;
};

struct FolderCounts {
    std::optional<std::wstring> folder;  // nothing: pairs without a published folder
    StateCounts counts{};

    std::size_t Total() const;
};

struct Overview {
    std::wstring reportFolder;  // ends in "\"
    JudgingRules rules;
    // The published folders in the order of their names, then, where there are any, the pairs
    // without one (updates from the internet, not installed, records that say nothing).
    std::vector<FolderCounts> folders;
    // Every pair, in no particular order.
    std::vector<PairRow> pairs;
};

// Reads every record in `folder` (ending in "\") and judges it. Links, folders, devices, files
// that are not records (not "*.json") and temporary files are skipped. Fails only when the
// folder itself cannot be listed.
Result<Overview> ReadReportFolder(FileSystem& files, const std::wstring& folder,
                                  const JudgingRules& rules);

// Keeps only the published folder that is `folder` (the records' spelling of it or another
// path to it) and its pairs; a folder that no record names stays, with no pairs.
void KeepOnlyFolder(Overview& overview, FileSystem& files, const std::wstring& folder);

// The pairs that need attention (see NeedsAttention): those whose time is unknown first, then
// the oldest report first; then by computer and user.
std::vector<const PairRow*> AttentionOldestFirst(const Overview& overview);
// Every pair by computer, then user, then file name.
std::vector<const PairRow*> PairsByName(const Overview& overview);

}  // namespace tarnwick
