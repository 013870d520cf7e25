// A process the driver starts, with its handles closed on every path.
#pragma once

#include <windows.h>

#include <string>

#include "platform/unique_handle_win.h"

namespace tarnwick::e2e {

struct ChildProcess {
    UniqueHandle process;  // empty when the process could not be started
    UniqueHandle thread;
    DWORD processId = 0;
    DWORD threadId = 0;
};

// Starts `commandLine`, run by `exe` (null: the command line names it), with CreateProcessW's
// handle inheritance, creation flags, start-up information and current folder (null: the
// driver's).
ChildProcess StartChildProcess(const wchar_t* exe, std::wstring commandLine, bool inheritHandles,
                               DWORD flags, STARTUPINFOW& startup,
                               const wchar_t* currentFolder = nullptr);

}  // namespace tarnwick::e2e
