#include "e2e/child_process.h"

#include <cstdio>

namespace tarnwick::e2e {

ChildProcess StartChildProcess(const wchar_t* exe, std::wstring commandLine, bool inheritHandles,
                               DWORD flags, STARTUPINFOW& startup, const wchar_t* currentFolder) {
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION information{};
    ChildProcess child;
    // Under a heavy load Wine now and then fails to create a process at all; no program of ours
    // has run then, so the start is tried again and the error is shown.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(exe, commandLine.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                           flags, nullptr, currentFolder, &startup, &information)) {
            break;
        }
        const DWORD error = GetLastError();
        std::fprintf(stderr, "CreateProcessW failed with error %lu (attempt %d of %d)\n",
                     static_cast<unsigned long>(error), attempt, kAttempts);
        if (attempt == kAttempts) return child;
        Sleep(500);
    }
    child.process.reset(information.hProcess);
    child.thread.reset(information.hThread);
    child.processId = information.dwProcessId;
    child.threadId = information.dwThreadId;
    return child;
}

}  // namespace tarnwick::e2e
