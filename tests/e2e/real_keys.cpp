/*
 * Turns virtual keys into INPUT records for press and release and passes each whole stroke to
 * SendInput in one call, so that no other input can come between its events.
 */
#include "e2e/real_keys.h"

#include <cwctype>
#include <vector>

namespace tarnwick::e2e {
namespace {

INPUT Key(UINT virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtualKey);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void Send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The virtual-key codes of A to Z equal the capital letters' character codes, so L'f' becomes
// 0x46.
UINT LetterKey(wchar_t letter) { return static_cast<UINT>(std::towupper(letter)); }

}  // namespace

void StrikeKey(UINT virtualKey) { Send({Key(virtualKey, false), Key(virtualKey, true)}); }

void StrikeAltLetter(wchar_t letter) {
    const UINT key = LetterKey(letter);
    Send({Key(VK_MENU, false), Key(key, false), Key(key, true), Key(VK_MENU, true)});
}

void StrikeLetters(const std::wstring& letters) {
    for (const wchar_t letter : letters) StrikeKey(LetterKey(letter));
}

}  // namespace tarnwick::e2e
