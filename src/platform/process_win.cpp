/*
 * Asks Windows for the command line and the executable's path and cuts each down to the part
 * callers need.
 */
#include <windows.h>

#include "platform/process.h"

namespace tarnwick {

std::wstring ArgumentText() { return ArgumentTextOf(GetCommandLineW()); }

std::wstring ExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A length equal to the buffer's size means the path was cut off, so the buffer doubles
        // and the call repeats.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // After a failed call the path is empty; npos + 1 then wraps to 0 and the result stays empty.
    path.resize(path.find_last_of(L'\\') + 1);
    return path;
}

}  // namespace tarnwick
