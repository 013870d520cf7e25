// Tarnwick's modal message boxes: one OK button, a text, an icon and a title.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

enum class MessageIcon { kCritical, kInformation, kExclamation };

// Shows the box and waits until it is answered; `owner` 0 for none.
void ShowMessageBox(std::intptr_t owner, const std::wstring& text, MessageIcon icon,
                    const std::wstring& title);

}  // namespace tarnwick
