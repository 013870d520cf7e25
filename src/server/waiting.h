// How a run waits for something that another process holds for a while: a folder that
// another run writes into, a file that a reader has open.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/error.h"

namespace tarnwick {

struct Waiting {
    std::chrono::milliseconds limit{0};  // 0: give up at once
    std::chrono::milliseconds interval{250};
    // Told once, with the folder or file waited for, when the run starts to wait.
    std::function<void(const std::wstring& what)> announce;
    // Asked before each further attempt; true ends the wait as cancelled.
    std::function<bool()> cancelled;
    // Waits for one interval; the real clock unless a test sets it.
    std::function<void(std::chrono::milliseconds)> sleep;
};

// Waits one interval as `waiting` says.
void SleepOneInterval(const Waiting& waiting);

// Makes attempts until one ends otherwise than `isBusy` says or the limit is reached, and
// returns the last one's outcome (a Status or a Result). Before the first wait it announces
// `what`; a cancel ends the wait with CancelledError.
template <typename Attempt, typename IsBusy>
auto RetryWhileBusy(const Waiting& waiting, const std::wstring& what, Attempt attempt,
                    IsBusy isBusy) {
    auto outcome = attempt();
    for (std::chrono::milliseconds waited{0}; isBusy(outcome) && waited < waiting.limit;
         waited += waiting.interval) {
        if (waited.count() == 0 && waiting.announce) waiting.announce(what);
        if (waiting.cancelled && waiting.cancelled()) return decltype(outcome)(CancelledError());
        SleepOneInterval(waiting);
        outcome = attempt();
    }
    return outcome;
}

}  // namespace tarnwick
