// A configuration file as Unicode text: the bytes of UTF-16 text behind its byte-order mark,
// which Windows' reader of INI files reads character by character.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::testing {

// `text` of ASCII characters as UTF-16 (little-endian) behind the byte-order mark.
inline std::string Utf16Text(std::string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char character : text) {
        bytes += character;
        bytes += '\0';
    }
    return bytes;
}

}  // namespace tarnwick::testing
