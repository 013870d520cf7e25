// The state of one computer-and-user pair, judged from its record.
#pragma once

#include <cstdint>
#include <string>

#include "report/pair_state.h"
#include "report/record.h"
#include "report/record_name.h"

namespace tarnwick {

// How far a record's time may lie ahead of the reader's clock before it counts as in the
// future: the clocks of a domain's computers differ by up to five minutes (Kerberos refuses
// more), and a record written just now by a computer whose clock runs ahead is no problem.
inline constexpr std::int64_t kClockTolerance = 5 * 60;
// The longest text from a record that a reason takes in, so that the overview of many records
// stays small whatever they hold.
inline constexpr std::size_t kLongestQuote = 200;

struct JudgingRules {
    std::int64_t now = 0;  // seconds since 1970-01-01 00:00 UTC
    std::int64_t staleAfterDays = 7;
};

struct Judgement {
    PairState state = PairState::kProblem;
    std::wstring reason;  // empty when there is nothing to say
    // The record itself is at fault (unreadable, not its file's, from the future), not the
    // workstation it speaks of: its file is named beside the reason.
    bool aboutRecord = false;
};

// A record that does not belong to its file name or comes from the future is a problem; one
// older than the rules allow is "ohne Meldung" whatever it says; otherwise a problem goes
// before "ausstehend", and "aktuell" needs both the configuration and the installer current.
Judgement JudgeRecord(const Record& record, const RecordName& name, const JudgingRules& rules);

// A text from a record as a reason quotes it: at most kLongestQuote characters.
std::wstring Quoted(const std::wstring& text);

}  // namespace tarnwick
