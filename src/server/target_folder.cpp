#include "server/target_folder.h"

#include <algorithm>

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
    const auto last = folder.find_last_not_of(L'\\');
    if (last == std::wstring::npos) return folder.empty() ? L"\\" : folder;
    folder.erase(last + 1);
    return folder + L'\\';
}

}  // namespace tarnwick
