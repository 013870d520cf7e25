/*
 * Converts through localtime_r, which fills the caller's own buffer, so concurrent calls share no
 * result.
 */
#include <time.h>

#include "platform/local_time.h"

namespace tarnwick {

std::optional<CivilTime> LocalTimeOf(std::int64_t unixSeconds) {
    const auto moment = static_cast<time_t>(unixSeconds);
    struct tm local {};
    if (localtime_r(&moment, &local) == nullptr) return std::nullopt;
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become January 2024.
    return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace tarnwick
