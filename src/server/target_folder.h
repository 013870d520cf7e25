// The target folder as a person types, pastes or passes it.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The folder without surrounding blanks and tabs and without one pair of surrounding double
// quotes (Explorer's "Copy as path" adds them), with "/" as "\", ending in exactly one "\".
// A text of separators only is left as it is, so that it never turns into a drive's root.
std::wstring NormalizeFolder(std::wstring_view typed);

}  // namespace tarnwick
