// The POSIX layer's one translation of a Windows path: "\" becomes "/".
#pragma once

#include <string>

#include "platform/utf8.h"

namespace tarnwick {

inline std::string NativePath(const std::wstring& path) {
    std::string native = utf8::Encode(path).value_or(std::string());
    for (char& character : native) {
        if (character == '\\') character = '/';
    }
    return native;
}

}  // namespace tarnwick
