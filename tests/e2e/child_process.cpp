#include "e2e/child_process.h"

namespace tarnwick::e2e {

ChildProcess StartChildProcess(const wchar_t* exe, std::wstring commandLine, bool inheritHandles,
                               DWORD flags, STARTUPINFOW& startup, const wchar_t* currentFolder) {
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION information{};
    ChildProcess child;
    if (!CreateProcessW(exe, commandLine.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                        flags, nullptr, currentFolder, &startup, &information)) {
        return child;
    }
    child.process.reset(information.hProcess);
    child.thread.reset(information.hThread);
    child.processId = information.dwProcessId;
    child.threadId = information.dwThreadId;
    return child;
}

}  // namespace tarnwick::e2e
