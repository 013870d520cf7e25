// Keys as the keyboard sends them: through the system's input queue to whichever window has
// the keyboard focus, or, where no control has it, to the active window as system keys.
#pragma once

#include <windows.h>

#include <string>

namespace tarnwick::e2e {

// Presses and releases `virtualKey`.
void StrikeKey(UINT virtualKey);
// Holds Alt while striking the letter's key.
void StrikeAltLetter(wchar_t letter);
// Strikes the keys of `letters` (a to z), one after the other.
void StrikeLetters(const std::wstring& letters);

}  // namespace tarnwick::e2e
