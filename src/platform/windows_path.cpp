#include "platform/windows_path.h"

#include <algorithm>
#include <string>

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
    const bool latin1Lower =
        character >= L'\u00E0' && character <= L'\u00FE' && character != L'\u00F7';
    if (latin1Lower) return static_cast<wchar_t>(character - 0x20);
    return AsciiUpper(character);
}

bool EqualsIgnoringAsciiCase(std::wstring_view text, std::wstring_view upper) {
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](wchar_t a, wchar_t b) { return AsciiUpper(a) == b; });
}

bool IsForbiddenCharacter(wchar_t character) {
    return character < 0x20 ||
           std::wstring_view(L"<>:\"/\\|?*").find(character) != std::wstring_view::npos;
}

// CON, PRN, AUX, NUL, COM0–9, LPT0–9 (also with a superscript digit), CONIN$, CONOUT$: the
// part before the first dot, without trailing blanks, decides.
bool IsDeviceName(std::wstring_view name) {
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (EqualsIgnoringAsciiCase(stem, device)) return true;
    }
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
    if (server.empty() || serverEnd == path.end() || server == L"." || server == L"?") {
        return false;
    }
    const std::wstring_view rest = path.substr(server.size() + 1);
    return !rest.empty() && !IsSeparator(rest.front());
}

}  // namespace

bool IsPlainFileName(std::wstring_view name) {
    if (name.empty() || name.size() > kLongestName) return false;
    if (std::any_of(name.begin(), name.end(), IsForbiddenCharacter)) return false;
    if (name.back() == L'.' || name.back() == L' ') return false;
    return !IsDeviceName(name);
}

bool IsSameFileName(std::wstring_view first, std::wstring_view second) {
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
            return IsUncPath(L"\\\\" + std::wstring(path.substr(4)));
        }
        return IsDrivePath(path);
    }
    return IsDrivePath(path) || IsUncPath(path);
}

}  // namespace tarnwick
