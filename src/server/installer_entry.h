// The installer entry of the updater configuration file: a line whose first 14 characters
// are "ServerFileName" in any letter case; the 15th character separates, the rest is the
// installer's file name with every double quote removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/file_system.h"

namespace tarnwick {

// Whether `line` starts with the entry's name: the cheap first test of an installer entry.
bool StartsWithInstallerEntryName(std::string_view line);

// Whether a reader of INI files may take `line` as the entry: one that drops blanks and tabs
// before a name, as Windows' own reader does, sees the entry's name first.
bool MayBeTakenAsInstallerEntry(std::string_view line);

// The entry's value when `line` (bytes in the given code page) is an installer entry.
std::optional<std::wstring> InstallerEntryValue(std::string_view line, unsigned codePage,
                                                const CodePageLayout& layout);

// Reads `file` to its end and returns the value of its last installer entry, or the empty
// text when it has none.
Result<std::wstring> ScanInstallerName(InputFile& file, unsigned codePage);

}  // namespace tarnwick
