/*
 * Judges and rewrites Windows paths as text alone, without asking the file system. Text first goes
 * through NamedAsWindowsDoes, which leaves "\" as the one separator and removes a "\\?\" prefix;
 * RootOf relies on that when it splits off the root. ResolveRootedPath then folds the remaining
 * parts onto the root. IsPossiblePath and PathForFileCalls build on this result and put the
 * long-path prefix back, one to measure the path, the other to hand it to file calls.
 */
#include "platform/windows_path.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

constexpr std::size_t kLongestName = 255;

bool IsSeparator(wchar_t character) { return character == L'\\' || character == L'/'; }

bool IsAsciiLetter(wchar_t character) {
    return (character >= L'A' && character <= L'Z') || (character >= L'a' && character <= L'z');
}

wchar_t AsciiUpper(wchar_t character) {
    return character >= L'a' && character <= L'z' ? static_cast<wchar_t>(character - L'a' + L'A')
                                                  : character;
}

// Upper case for ASCII and Latin-1 (umlauts, accents), the letters of the languages whose
// code pages the configuration file comes in; the C library's towupper would depend on a
// locale that nobody set.
wchar_t LatinUpper(wchar_t character) {
    // The capitals lie 0x20 below, so U+00E4 becomes U+00C4. U+00F7 is the division sign amid the
    // letters, and U+00FF is left out because its capital lies outside Latin-1.
    const bool latin1Lower =
        character >= L'\u00E0' && character <= L'\u00FE' && character != L'\u00F7';
    if (latin1Lower) return static_cast<wchar_t>(character - 0x20);
    return AsciiUpper(character);
}

// Folds `text` alone, so `upper` must be passed in capitals already.
bool EqualsIgnoringAsciiCase(std::wstring_view text, std::wstring_view upper) {
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](wchar_t a, wchar_t b) { return AsciiUpper(a) == b; });
}

// Includes ":" and both separators, so callers must take off a drive and split the path before
// testing its parts.
bool IsForbiddenCharacter(wchar_t character) {
    return character < 0x20 ||
           std::wstring_view(L"<>:\"/\\|?*").find(character) != std::wstring_view::npos;
}

// CON, PRN, AUX, NUL, COM0–9, LPT0–9 (also with a superscript digit), CONIN$, CONOUT$: the
// part before the first dot, without trailing blanks, decides.
bool IsDeviceName(std::wstring_view name) {
    // Without a dot, find gives npos and the whole name is the stem. "nul.tar.gz" gives "nul",
    // "con .txt" gives "con".
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (EqualsIgnoringAsciiCase(stem, device)) return true;
    }
    // The port names have exactly four characters, so "COM10" is an ordinary name.
    if (stem.size() != 4) return false;
    const bool port = EqualsIgnoringAsciiCase(stem.substr(0, 3), L"COM") ||
                      EqualsIgnoringAsciiCase(stem.substr(0, 3), L"LPT");
    const wchar_t digit = stem[3];
    return port && ((digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
                    digit == L'\u00B3');
}

// "X:\"
bool IsDrivePath(std::wstring_view path) {
    return path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && IsSeparator(path[2]);
}

// "\\server\share", with a server other than "." or "?" (the device namespaces) and a share.
bool IsUncPath(std::wstring_view path) {
    if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
    path.remove_prefix(2);
    const auto serverEnd = std::find_if(path.begin(), path.end(), IsSeparator);
    const std::wstring_view server(path.data(), static_cast<std::size_t>(serverEnd - path.begin()));
    // Reaching the end here means that no separator follows the server, hence no share; it also
    // keeps the substr below within the text.
    if (server.empty() || serverEnd == path.end() || server == L"." || server == L"?") {
        return false;
    }
    const std::wstring_view rest = path.substr(server.size() + 1);
    return !rest.empty() && !IsSeparator(rest.front());
}

bool IsTrimmedByWindows(wchar_t character) { return character == L'.' || character == L' '; }

// A part of a resolved path: a name that a file or folder can have.
bool IsPossibleName(std::wstring_view part) {
    // Looser than IsPlainFileName: device names and names of any length pass.
    return !part.empty() && std::none_of(part.begin(), part.end(), IsForbiddenCharacter);
}

// The root of a path named as Windows does, "X:\", "\\server\share\" or "\", and where the
// rest begins; nothing when it has none.
std::optional<std::pair<std::wstring, std::size_t>> RootOf(const std::wstring& path) {
    // Expects the output of NamedAsWindowsDoes, since the searches below look for "\" alone.
    if (IsDrivePath(path)) return std::pair{path.substr(0, 3), std::size_t{3}};
    if (path.rfind(L"\\\\", 0) != 0) {
        if (path.empty() || path.front() != L'\\') return std::nullopt;
        return std::pair{std::wstring(L"\\"), std::size_t{1}};
    }
    const std::size_t serverEnd = path.find(L'\\', 2);
    if (serverEnd == std::wstring::npos) return std::nullopt;
    // For "\\server\share\x", serverEnd is 8 and shareEnd 14, so the root is "\\server\share\" and
    // the rest begins at 15. Without "\x" the path ends at 14; the root still gains its "\", and
    // the start is held at 14.
    const std::size_t shareEnd = std::min(path.find(L'\\', serverEnd + 1), path.size());
    const std::wstring_view server = std::wstring_view(path).substr(2, serverEnd - 2);
    const std::wstring_view share =
        std::wstring_view(path).substr(serverEnd + 1, shareEnd - serverEnd - 1);
    if (server == L"." || server == L"?" || !IsPossibleName(server) || !IsPossibleName(share)) {
        return std::nullopt;
    }
    return std::pair{path.substr(0, shareEnd) + L'\\', std::min(shareEnd + 1, path.size())};
}

bool IsDeviceNamespace(std::wstring_view path) {
    return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
           (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3]);
}

// "\\?\X:\…" for "X:\…", "\\?\UNC\server\share\…" for "\\server\share\…".
std::wstring WithLongPathPrefix(const std::wstring& resolved) {
    // The two leading separators give way to the prefix. A path rooted at "\" alone has no such
    // form, so callers check IsFullWindowsPath first.
    if (resolved.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + resolved.substr(2);
    return L"\\\\?\\" + resolved;
}

}  // namespace

bool IsPlainFileName(std::wstring_view name) {
    if (name.empty() || name.size() > kLongestName) return false;
    if (std::any_of(name.begin(), name.end(), IsForbiddenCharacter)) return false;
    // This also turns away "." and "..".
    if (name.back() == L'.' || name.back() == L' ') return false;
    return !IsDeviceName(name);
}

bool IsSameFileName(std::wstring_view first, std::wstring_view second) {
    // Comparing sizes first is sound because LatinUpper maps one character to one, and it keeps
    // std::equal within `second`.
    return first.size() == second.size() &&
           std::equal(first.begin(), first.end(), second.begin(),
                      [](wchar_t a, wchar_t b) { return LatinUpper(a) == LatinUpper(b); });
}

bool IsFullWindowsPath(std::wstring_view path) {
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == L'?' &&
        IsSeparator(path[3])) {
        path.remove_prefix(4);
        if (path.size() >= 4 && EqualsIgnoringAsciiCase(path.substr(0, 3), L"UNC") &&
            IsSeparator(path[3])) {
            // "UNC\srv\share" becomes "\\srv\share", so both spellings pass the same server and
            // share test.
            return IsUncPath(L"\\\\" + std::wstring(path.substr(4)));
        }
        return IsDrivePath(path);
    }
    return IsDrivePath(path) || IsUncPath(path);
}

std::wstring NamedAsWindowsDoes(std::wstring_view text) {
    std::wstring path(text);
    // Comes before the prefix test, so that "//?/C:/x" is recognised too.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        path.erase(0, 4);
        if (path.size() >= 4 && EqualsIgnoringAsciiCase(path.substr(0, 3), L"UNC") &&
            path[3] == L'\\') {
            path.replace(0, 4, L"\\\\");
        }
    }
    std::wstring named;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(path.find(L'\\', start), path.size());
        std::wstring_view part = std::wstring_view(path).substr(start, end - start);
        // "." and ".." are exempt because trimming would erase them and lose their meaning. A part
        // such as "..." does become empty, and ResolveRootedPath skips it like a doubled
        // separator.
        if (part != L"." && part != L"..") {
            while (!part.empty() && IsTrimmedByWindows(part.back())) part.remove_suffix(1);
        }
        named += part;
        // A final "\" leaves one last empty part, so the separator has been added by the time the
        // loop ends: "C:\target.\" gives "C:\target\".
        if (end == path.size()) return named;
        named += L'\\';
        start = end + 1;
    }
}

std::optional<std::wstring> ResolveRootedPath(std::wstring_view text) {
    const std::wstring path = NamedAsWindowsDoes(text);
    const auto root = RootOf(path);
    if (!root) return std::nullopt;
    // Views into `path`, which must stay unchanged until the result is put together.
    std::vector<std::wstring_view> parts;
    bool endsInFolder = true;
    for (std::size_t start = root->second; start < path.size();) {
        const std::size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring_view part = std::wstring_view(path).substr(start, end - start);
        // The last part decides: "C:\a\b\.." names a folder and gives "C:\a\", while
        // "C:\a\.\b\..\c" gives "C:\a\c".
        endsInFolder = end < path.size() || part.empty() || part == L"." || part == L"..";
        if (part == L"..") {
            // With no part left, ".." is ignored, so "C:\..\x" stays under its root as "C:\x".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            if (!IsPossibleName(part)) return std::nullopt;
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::wstring resolved = root->first;
    for (const std::wstring_view part : parts) {
        resolved += part;
        resolved += L'\\';
    }
    // A bare root keeps its separator, because "C:" without it would mean the drive's current
    // folder.
    if (!parts.empty() && !endsInFolder) resolved.pop_back();
    return resolved;
}

bool IsPossiblePath(std::wstring_view text) {
    std::wstring path = NamedAsWindowsDoes(text);
    if (IsFullWindowsPath(path)) {
        const auto resolved = ResolveRootedPath(path);
        // The prefix counts towards the limit. It adds 4 characters to a drive path, which may
        // thus have 32763 of its own, and 6 to a share's path, where "\\?\UNC\" replaces "\\".
        return resolved && WithLongPathPrefix(*resolved).size() <= kLongestWindowsPath;
    }
    if (path.size() > kLongestWindowsPath) return false;
    // A drive without a root, as in "C:name", is legal here; its colon must go before the test,
    // which would reject it. "ab:c" still fails, and an empty text passes.
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == L':') path.erase(0, 2);
    return std::none_of(path.begin(), path.end(), [](wchar_t character) {
        return character != L'\\' && IsForbiddenCharacter(character);
    });
}

std::wstring PathForFileCalls(std::wstring_view folder, std::wstring_view rest) {
    std::wstring plain = std::wstring(folder) + std::wstring(rest);
    // A plain path of 247 characters is returned untouched; at 248 a full folder gets the prefix.
    // Relative folders cannot take it, and those already in a device namespace must not get a
    // second one.
    if (plain.size() <= kLongestPlainPath || IsDeviceNamespace(folder) ||
        !IsFullWindowsPath(folder)) {
        return plain;
    }
    // Resolves the folder alone, since a search pattern in `rest` would count as forbidden
    // characters and yield nothing.
    const auto resolved = ResolveRootedPath(folder);
    if (!resolved) return plain;
    // Windows takes what follows the prefix literally, so `rest` must use "\" and hold no "." or
    // ".." parts. No separator is inserted; `folder` has to bring its own.
    return WithLongPathPrefix(*resolved) + std::wstring(rest);
}

}  // namespace tarnwick
