#include <windows.h>

#include "platform/local_time.h"

namespace tarnwick {

// The time zone's rules for summer time applied at the moment's own date. (The variant that
// takes dynamic rules per year is missing under Wine.)
std::optional<CivilTime> LocalTimeOf(std::int64_t unixSeconds) {
    constexpr std::int64_t kTicksPerSecond = 10000000;
    constexpr std::int64_t kUnixEpochInTicks = 116444736000000000;  // 1970 since 1601
    const auto ticks =
        static_cast<std::uint64_t>(unixSeconds * kTicksPerSecond + kUnixEpochInTicks);
    const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&utc, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
        return std::nullopt;
    }
    return CivilTime{local.wYear, local.wMonth,  local.wDay,
                     local.wHour, local.wMinute, local.wSecond};
}

}  // namespace tarnwick
