// Rules of Windows path syntax that Tarnwick applies to names and folders from outside.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// A name that can only mean a file of that name in the folder it is appended to: not empty,
// no "\" or "/", no ":" (drive or stream), no control character or wildcard, no final dot
// or blank (Windows would drop it, so that "a.ini." names "a.ini"), not "." or "..", and not
// a device name such as CON, NUL or COM1, with or without an extension.
bool IsPlainFileName(std::wstring_view name);

// Whether two plain file names name the same file, as Windows compares names: without
// regard to the case of letters (of ASCII and Latin-1; other scripts compare exactly).
bool IsSameFileName(std::wstring_view first, std::wstring_view second);

// A path that needs no current folder or drive: "X:\…", "\\server\share…", or either of
// them behind "\\?\" ("\\?\X:\…", "\\?\UNC\server\share…"). "/" counts as "\".
bool IsFullWindowsPath(std::wstring_view path);

// The path as Windows names what it leads to: "/" as "\", without a "\\?\" or "\\?\UNC\"
// prefix ("\\?\UNC\server\share" is "\\server\share"), and without the trailing dots and
// blanks of its parts, which Windows drops ("C:\target.\" is "C:\target\"). "." and ".."
// stay for whoever resolves the path.
std::wstring NamedAsWindowsDoes(std::wstring_view path);

// The path that Windows opens for `path`: named as above, doubled separators as one, "." and
// ".." resolved (never above its root, as Windows does) and ending in "\" where `path` does.
// Nothing when it has no root ("X:\", "\\server\share" or a leading "\") or a part that no
// file name can hold (a wildcard, a quote, a control character, a ":").
std::optional<std::wstring> ResolveRootedPath(std::wstring_view path);

// Whether anything can stand at `path` at all: no part holds a character that no name can
// hold (a wildcard, a quote, "|", "<", ">", a control character, a ":" other than a drive's),
// and a full path fits into the longest path that Windows opens.
bool IsPossiblePath(std::wstring_view path);

// The longest path that Windows opens, in characters, "\\?\" prefix included.
inline constexpr std::size_t kLongestWindowsPath = 32767;
// The longest plain path that every file call of Windows accepts without the system's
// long-path policy: MAX_PATH less its final NUL and the 12 characters that a folder must
// leave for an 8.3 name.
inline constexpr std::size_t kLongestPlainPath = 247;

// The path that Windows' file calls accept whatever its length: `folder` + `rest` as it
// stands up to kLongestPlainPath characters; beyond, a full `folder` resolved as Windows
// resolves a plain path (ResolveRootedPath) and behind "\\?\" or "\\?\UNC\", which
// bypasses the length limit and every further change of the path. `rest` (a name, or a
// search pattern with wildcards) is appended as it stands. A path with no root, with a
// "\\?\" or "\\.\" of its own, or one that no file can have stays as it is, to fail as
// it would.
std::wstring PathForFileCalls(std::wstring_view folder, std::wstring_view rest = {});

}  // namespace tarnwick
