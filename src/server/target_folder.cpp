/*
 * Brings a typed folder into one form in a fixed order: blanks go before quotes, which count only
 * at the very ends, and IsBlankFolder takes the raw text, since NormalizeFolder makes "\" of an
 * empty one.
 */
#include "server/target_folder.h"

#include <algorithm>

#include "platform/windows_path.h"

namespace tarnwick {
namespace {

std::wstring_view TrimBlanks(std::wstring_view text) {
    constexpr std::wstring_view kBlanks = L" \t";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::wstring_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::wstring NormalizeFolder(std::wstring_view typed) {
    std::wstring_view text = TrimBlanks(typed);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') {
        text = text.substr(1, text.size() - 2);
    }
    std::wstring folder(text);
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    if (folder.find_first_not_of(L'\\') == std::wstring::npos) {
        return folder.empty() ? L"\\" : folder;
    }
    const std::wstring named = ResolveRootedPath(folder).value_or(NamedAsWindowsDoes(folder));
    // A text that names nothing once Windows' rules drop its dots ("...") stays as it was.
    if (named.find_first_not_of(L'\\') != std::wstring::npos) folder = named;
    // Some character other than "\" is left in either text, so `last` is never npos: "D:\a\\" is
    // cut after the "a" and gets one "\" back.
    const auto last = folder.find_last_not_of(L'\\');
    folder.erase(last + 1);
    return folder + L'\\';
}

bool IsBlankFolder(std::wstring_view typed) {
    return typed.find_first_not_of(L" \t\"") == std::wstring_view::npos;
}

}  // namespace tarnwick
