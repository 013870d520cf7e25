// The code pages the system itself converts: every one but UTF-8, whose rules are portable
// and live in code_page.cpp. Implemented by code_page_win.cpp and code_page_posix.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace tarnwick {

std::optional<CodePageLayout> SystemLayoutOfCodePage(unsigned codePage);
std::wstring SystemDecodeText(unsigned codePage, std::string_view bytes);
std::optional<std::string> SystemEncodeText(unsigned codePage, std::wstring_view text);

}  // namespace tarnwick
