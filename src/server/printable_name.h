// A name from outside as a message quotes it.
#pragma once

#include <algorithm>
#include <string>

namespace tarnwick {

// A control character (a NUL, say) would cut or garble the message, so it shows as U+FFFD.
inline std::wstring PrintableName(std::wstring name) {
    std::replace_if(
        name.begin(), name.end(), [](wchar_t c) { return c < 0x20; }, L'\uFFFD');
    return name;
}

}  // namespace tarnwick
