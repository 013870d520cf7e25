// Records that users could leave in a report folder to break the overview or its page, one
// table for the unit tests and for the page checked in a browser.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "report/pair_state.h"
#include "support/temp_folder.h"

namespace tarnwick::testing {

// The time the overview of these records is made at: 2026-12-16T09:00:00Z.
inline constexpr std::int64_t kHostileNow = 1797411600;

struct HostileRecord {
    std::string name;   // the case
    std::wstring file;  // its name in the report folder
    std::function<void(const TempFolder& folder, const std::wstring& file)> make;
    bool listed = true;  // false: the overview skips it
    PairState state = PairState::kProblem;
    std::wstring reasonPart;  // a part of the row's reason
};

// The cases that this system can make: links and pipes only where the native layer runs.
std::vector<HostileRecord> HostileRecords();

}  // namespace tarnwick::testing
