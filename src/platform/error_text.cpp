/*
 * Strips a message's tail in two steps, line ends and blanks first, because the period stands
 * before them.
 */
#include "platform/error_text.h"

namespace tarnwick {

std::wstring TrimSystemMessage(std::wstring message) {
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.pop_back();
    }
    // Only one period goes: "Ende. \r\n" becomes "Ende", but "Ende.." keeps one.
    if (!message.empty() && message.back() == L'.') message.pop_back();
    return message;
}

}  // namespace tarnwick
