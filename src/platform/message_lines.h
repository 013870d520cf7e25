// Message boxes size themselves to their longest line and break lines only at blanks, so a
// long path would make a box wider than the screen. Runs of text without blanks that are
// longer than a line are cut into lines, after a backslash where one falls in the line.
#pragma once

#include <cstddef>
#include <string>

namespace tarnwick {

// Lines of this many characters stay well within the narrowest work area a box is shown on.
inline constexpr std::size_t kMessageLineLength = 60;

std::wstring BreakLongRuns(const std::wstring& text, std::size_t lineLength = kMessageLineLength);

}  // namespace tarnwick
