/*
 * Converts between seconds since 1970 and UTC calendar dates by integer arithmetic alone.
 * ParseUtcTime checks the form and the ranges before it counts days, and UtcCivilTime turns
 * seconds back into the fields that the text functions print. Both directions count years from
 * March, which puts the leap day last, in eras of 400 years or 146097 days.
 */
#include "report/utc_time.h"

#include <cstdio>

namespace tarnwick {
namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as the table is indexed unchecked; ParseUtcTime tests it earlier
    // in the same condition.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (H. Hinnant's method).
std::int64_t DaysFromCivil(int year, int month, int day) {
    const int shifted = month <= 2 ? year - 1 : year;
    const int era = shifted / 400;
    const int yearOfEra = shifted - era * 400;
    // Counts from 1 March as day 0: April gives (153 * 1 + 2) / 5 = 31, and 1 January is day 306.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 days lie between 0000-03-01 and 1970-01-01. For the latter, era 4 gives 584388 and
    // dayOfEra is 135080, so the result is 0.
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

// The digits at [at, at + count) as a number; nothing where one is no ASCII digit.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> ParseUtcTime(std::string_view text) {
    // YYYY-MM-DDThh:mm:ss, then an optional fraction, then Z.
    constexpr std::size_t kSecondsEnd = 19;
    // The length is tested first, so that the fixed positions lie inside the text.
    if (text.size() < kSecondsEnd + 1 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text.back() != 'Z') {
        return std::nullopt;
    }
    const std::string_view fraction = text.substr(kSecondsEnd, text.size() - kSecondsEnd - 1);
    // One to nine digits may follow the point. They are checked but dropped, so .999 does not
    // round up.
    if (!fraction.empty() && (fraction.size() < 2 || fraction.size() > 10 || fraction[0] != '.' ||
                              !Digits(fraction, 1, fraction.size() - 1))) {
        return std::nullopt;
    }
    const auto year = Digits(text, 0, 4);
    const auto month = Digits(text, 5, 2);
    const auto day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2);
    const auto minute = Digits(text, 14, 2);
    const auto second = Digits(text, 17, 2);
    // Second 60 is refused, so a leap second is no valid time here.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1970 || *month < 1 ||
        *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return DaysFromCivil(*year, *month, *day) * kSecondsPerDay + *hour * 3600 + *minute * 60 +
           *second;
}

CivilTime UtcCivilTime(std::int64_t unixSeconds) {
    std::int64_t days = unixSeconds / kSecondsPerDay;
    std::int64_t rest = unixSeconds % kSecondsPerDay;
    // Division truncates towards zero: -1 gives day 0 and rest -1, corrected here to day -1 and
    // second 86399, 1969-12-31T23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    // The inverse of DaysFromCivil.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing: the era's last day, 146096, becomes 145999 and
    // gives year 399, where a plain division by 365 would give 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    CivilTime time;
    time.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    time.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February have month indexes 10 and 11 and belong to the next calendar year.
    time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);
    return time;
}

std::wstring UtcTimeText(std::int64_t unixSeconds) {
    const CivilTime time = UtcCivilTime(unixSeconds);
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%04d-%02d-%02dT%02d:%02d:%02dZ", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::wstring GermanTimeText(const CivilTime& time) {
    wchar_t text[32];
    // The fields are printed as given, with no change of time zone, and the seconds are left out.
    std::swprintf(text, std::size(text), L"%02d.%02d.%04d %02d:%02d", time.day, time.month,
                  time.year, time.hour, time.minute);
    return text;
}

}  // namespace tarnwick
