// The progress of a long copy in words, as the window shows it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tarnwick {

// "12,5 von 100,0 MB kopiert, noch etwa 8 Sekunden"; the time left once the rate is known.
std::wstring CopyProgressText(std::uint64_t copied, std::uint64_t total,
                              std::chrono::steady_clock::duration elapsed);

}  // namespace tarnwick
