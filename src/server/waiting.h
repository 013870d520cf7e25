// How a run waits for something that another process holds for a while: a folder that
// another run writes into, a file that a reader has open.
#pragma once

#include <chrono>
#include <functional>
#include <string>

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

}  // namespace tarnwick
