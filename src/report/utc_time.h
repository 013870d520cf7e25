// Moments in UTC as records write them: "2026-12-16T08:15:00Z".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace tarnwick {

// Seconds since 1970-01-01 00:00 UTC of "YYYY-MM-DDThh:mm:ssZ", with an optional fraction of
// a second after the seconds (dropped); nothing for any other form or a date that does not
// exist. Years from 1970 to 9999.
std::optional<std::int64_t> ParseUtcTime(std::string_view text);

// The moment in the same form, to the second.
std::wstring UtcTimeText(std::int64_t unixSeconds);

// The calendar date and time of day of a moment in UTC.
CivilTime UtcCivilTime(std::int64_t unixSeconds);

// "16.12.2026 09:15", as German readers write a date and time.
std::wstring GermanTimeText(const CivilTime& time);

}  // namespace tarnwick
