// The plain replacement the tests compare the rewrite against: every occurrence of `find`,
// from left to right, without overlap, the inserted text never searched again.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::testing {

template <typename Char>
std::basic_string<Char> ReplaceAll(std::basic_string_view<Char> text,
                                   std::basic_string_view<Char> find,
                                   std::basic_string_view<Char> with) {
    if (find.empty()) return std::basic_string<Char>(text);
    std::basic_string<Char> replaced;
    std::size_t copied = 0;
    for (auto at = text.find(find); at != std::string_view::npos; at = text.find(find, copied)) {
        replaced.append(text.substr(copied, at - copied)).append(with);
        copied = at + find.size();
    }
    return replaced.append(text.substr(copied));
}

inline std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with) {
    return ReplaceAll<char>(text, find, with);
}

inline std::wstring ReplaceAll(std::wstring_view text, std::wstring_view find,
                               std::wstring_view with) {
    return ReplaceAll<wchar_t>(text, find, with);
}

}  // namespace tarnwick::testing
