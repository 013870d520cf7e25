/*
 * Lets the system allocate and fill the message, then copies it trimmed into a string.
 */
#include <windows.h>

#include <string>

#include "platform/error.h"
#include "platform/error_text.h"
#include "platform/unique_handle_win.h"

namespace tarnwick {

std::wstring DescribeSystemError(std::uint32_t code) {
    UniqueLocalText buffer;
    // Without FORMAT_MESSAGE_IGNORE_INSERTS, a message with placeholders such as %1 would need
    // arguments that are not passed here.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
    if (length == 0 || !buffer) return L"Fehler " + std::to_wstring(code);
    return TrimSystemMessage(std::wstring(buffer.get(), length));
}

}  // namespace tarnwick
