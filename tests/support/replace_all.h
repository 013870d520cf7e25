// The plain replacement the tests compare the rewrite against: every occurrence of `find`,
// from left to right, without overlap, the inserted text never searched again.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::testing {

inline std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with) {
    if (find.empty()) return std::string(text);
    std::string replaced;
    std::size_t copied = 0;
    for (auto at = text.find(find); at != std::string_view::npos; at = text.find(find, copied)) {
        replaced.append(text.substr(copied, at - copied)).append(with);
        copied = at + find.size();
    }
    return replaced.append(text.substr(copied));
}

}  // namespace tarnwick::testing
