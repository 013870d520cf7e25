/*
 * Pauses between two attempts through the caller's `sleep` where set, otherwise by blocking the
 * thread.
 */
#include "server/waiting.h"

#include <thread>

namespace tarnwick {

void SleepOneInterval(const Waiting& waiting) {
    if (waiting.sleep) {
        waiting.sleep(waiting.interval);
    } else {
        std::this_thread::sleep_for(waiting.interval);
    }
}

}  // namespace tarnwick
