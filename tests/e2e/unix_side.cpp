/*
 * Runs Linux programs from a Win32 test under Wine and judges their success by their effect, not
 * their exit code. UnixLink turns both Windows paths into Linux ones through UnixPath, then hands
 * ln to RunUnix, which polls the caller's condition.
 */
#include "e2e/unix_side.h"

#include <windows.h>

#include "platform/unique_handle_win.h"

namespace tarnwick::e2e {

std::wstring UnixPath(const std::wstring& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    // Through void*: the export's own type is not FARPROC's.
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return std::wstring();
    char* unix = convert(path.c_str());
    if (unix == nullptr) return std::wstring();
    std::wstring wide;
    // Each byte becomes one wide character; the cast keeps high bytes positive, so 0xC3 gives
    // 0x00C3, not 0xFFC3.
    for (const char* character = unix; *character != '\0'; ++character) {
        wide.push_back(static_cast<unsigned char>(*character));
    }
    // Wine allocates the string on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, unix);
    return wide;
}

bool RunUnix(const std::wstring& program, const std::vector<std::wstring>& arguments,
             const std::function<bool()>& done) {
    std::wstring commandLine = program;
    // Arguments are joined without quoting, so one that holds a space would arrive as two.
    for (const std::wstring& argument : arguments) commandLine += L" " + argument;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information{};
    if (!CreateProcessW((L"Z:" + program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &information)) {
        return false;
    }
    const UniqueHandle process(information.hProcess);
    const UniqueHandle thread(information.hThread);
    // 600 checks with 50 ms sleeps give about 30 seconds; a condition that already holds returns
    // at once.
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (done()) return true;
        Sleep(50);
    }
    return false;
}

bool UnixLink(const std::wstring& target, const std::wstring& link) {
    return RunUnix(L"\\bin\\ln", {L"-s", UnixPath(target), UnixPath(link)},
                   [&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

}  // namespace tarnwick::e2e
