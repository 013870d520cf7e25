// Trims a system message for quoting in Tarnwick's own sentences.
#pragma once

#include <string>

namespace tarnwick {

// Removes trailing line ends, blanks and one final period.
std::wstring TrimSystemMessage(std::wstring message);

}  // namespace tarnwick
