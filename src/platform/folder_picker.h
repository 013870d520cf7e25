// The system's folder picker.
#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"

namespace tarnwick {

// Shows the picker owned by the window `owner` with the title `title`, opened at
// `startFolder` where that exists; `flags` is reserved and passed as 0. Returns the chosen
// folder, or the empty text when the user cancelled.
Result<std::wstring> PickFolder(std::intptr_t owner, std::int32_t flags, const std::wstring& title,
                                const std::wstring& startFolder);

}  // namespace tarnwick
