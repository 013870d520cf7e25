// The overview as text for a console or a log: a row of counts per published folder, then the
// pairs that need attention, oldest report first.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/local_time.h"
#include "report/buffered_text.h"
#include "report/overview.h"

namespace tarnwick {

// The local time of a moment, as LocalTimeOf gives it; tests pass a fixed zone.
using LocalClock = std::function<std::optional<CivilTime>(std::int64_t unixSeconds)>;

// A report's time as the overview shows it: local time in German form, "unbekannt" without one.
std::wstring ReportTimeText(const std::optional<std::int64_t>& reportedAt, const LocalClock& local);

// The share of current pairs, "67 %"; "–" for a folder without pairs and for the pairs
// without a published folder.
std::wstring CurrentShare(const FolderCounts& folder);

// A text from outside as one line of the overview shows it: control and direction-changing
// characters (which would garble or reorder the line on a console) as U+FFFD.
std::wstring ShownText(std::wstring text);

void WriteOverviewText(const Overview& overview, const LocalClock& local, BufferedText& out);

}  // namespace tarnwick
