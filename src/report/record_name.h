// The name of a workstation's record: "<Benutzer>@<Computer>.json".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

inline constexpr wchar_t kRecordExtension[] = L".json";

struct RecordName {
    std::wstring user;      // the logon name without the domain
    std::wstring computer;  // the computer's NetBIOS name
};

// Whether a file in a report folder is meant as a record: its name ends in ".json" (in any
// case). Other files there are none of the overview's business.
bool IsRecordFile(std::wstring_view fileName);

// The user and the computer that a record's file name gives: exactly one "@", a user and a
// computer on either side that are not empty.
std::optional<RecordName> SplitRecordName(std::wstring_view fileName);

// Whether a record's "user" ("DOMAIN\name") and "computer" are those of its file name, as
// Windows compares names: without regard to case.
bool MatchesRecordName(const RecordName& name, std::wstring_view computer, std::wstring_view user);

}  // namespace tarnwick
