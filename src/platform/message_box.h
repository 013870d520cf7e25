// The icons of Tarnwick's modal message boxes.
#pragma once

namespace tarnwick {

enum class MessageIcon { kCritical, kInformation, kExclamation };

}  // namespace tarnwick

#include <cstdint>
#include <string>

namespace tarnwick {

// A modal box with one OK button; `owner` 0 for none.
void ShowMessageBox(std::intptr_t owner, const std::wstring& text, MessageIcon icon,
                    const std::wstring& title);

}  // namespace tarnwick
