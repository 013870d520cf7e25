// The target folder as a person types, pastes or passes it.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The folder without surrounding blanks and tabs and without one pair of surrounding double
// quotes (Explorer's "Copy as path" adds them), named as Windows names it (see
// NamedAsWindowsDoes; a full path also resolved as ResolveRootedPath does), ending in exactly
// one "\". A text of separators only is left as it is, so that it never turns into a drive's
// root.
std::wstring NormalizeFolder(std::wstring_view typed);

// Whether nothing but blanks, tabs and double quotes was given: no folder at all, which must
// never become the current folder or a drive's root.
bool IsBlankFolder(std::wstring_view typed);

}  // namespace tarnwick
