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
// handle inheritance, creation flags and start-up information.
ChildProcess StartChildProcess(const wchar_t* exe, std::wstring commandLine, bool inheritHandles,
                               DWORD flags, STARTUPINFOW& startup);

}  // namespace tarnwick::e2e
