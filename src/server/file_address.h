// The "file://" addresses of a configuration file and where each leads, read as the
// workstations' updater opens them: whatever the spelling, an address is judged by the path
// that Windows resolves it to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The "file://" addresses of one line of text, scheme included, the scheme in any case. An
// address runs to the end of the line, so that a folder may have blanks in its name; it ends
// before that at the quote that closes a quote just before it, at a double quote or a markup
// bracket "<", or at a blank before the next address ("… http://…"): no path goes on past
// these, as none of "\"<:" can stand in a name. Blanks and tabs at its end are dropped. A
// comment line (";" or "#" first) has none.
std::vector<std::wstring_view> FileAddressesIn(std::wstring_view line);

// The path that an address (from FileAddressesIn) leads to: "%xx" escapes decoded as UTF-8,
// then resolved as Windows resolves a path (ResolveRootedPath); it ends in "\" where it names
// a folder. Nothing for an address that names no rooted path.
std::optional<std::wstring> ResolveFileAddress(std::wstring_view address);

// The folders that a resolved address may lead into, each ending in "\": the path itself as a
// folder, and for one that does not end in "\" (a file) also the folder that holds it.
std::vector<std::wstring> FoldersOfAddress(const std::wstring& resolved);

}  // namespace tarnwick
