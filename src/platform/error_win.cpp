#include <windows.h>

#include <string>

#include "platform/error.h"
#include "platform/error_text.h"

namespace tarnwick {

std::wstring DescribeSystemError(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) return L"Fehler " + std::to_wstring(code);
    std::wstring message(buffer, length);
    LocalFree(buffer);
    return TrimSystemMessage(std::move(message));
}

}  // namespace tarnwick
