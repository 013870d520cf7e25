// Times as the people at this computer read them.
#pragma once

#include <cstdint>
#include <optional>

namespace tarnwick {

// A date and a time of day on a calendar, without a time zone.
struct CivilTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local time, in this computer's time zone and its rules for summer time at that date,
// of a moment given in seconds since 1970-01-01 00:00 UTC; nothing where the system cannot
// tell it.
std::optional<CivilTime> LocalTimeOf(std::int64_t unixSeconds);

}  // namespace tarnwick
