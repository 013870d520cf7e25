// A name from outside as a message quotes it.
#pragma once

#include <algorithm>
#include <string>

namespace tarnwick {

// A control character (a NUL, an escape that a terminal would act on, DEL or one of the C1
// controls) would cut or garble the message, so it shows as U+FFFD.
inline std::wstring PrintableName(std::wstring name) {
    std::replace_if(
        name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); },
        L'\uFFFD');
    return name;
}

}  // namespace tarnwick
