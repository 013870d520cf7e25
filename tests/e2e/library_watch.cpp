/*
 * Runs one program under the Windows debugging interface and records the file name of each library
 * reported as loaded, along with the exit code. A thread owned by the object starts the process
 * and answers its debug reports, because Windows delivers them only to the thread that started it.
 * The starting thread waits on a condition variable until the start is decided, and reads the
 * result only after joining the watch thread.
 */
#include "e2e/library_watch.h"

#include <cwctype>

#include "e2e/tool_run.h"

namespace tarnwick::e2e {
namespace {

// A run that has not ended by then is ended by the watch: only a broken program takes so long.
constexpr DWORD kLongestRun = 180000;

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is kept
// whole: "C:\Windows\KERNEL32.DLL" and "KERNEL32.DLL" both give "kernel32.dll".
std::wstring FileNameInLowerCase(const std::wstring& path) {
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    for (wchar_t& character : name) character = static_cast<wchar_t>(std::towlower(character));
    return name;
}

// The path of the library that the report names: by its file where the system passes one,
// else by the name that the loader wrote into the process.
std::wstring LibraryPath(HANDLE process, const LOAD_DLL_DEBUG_INFO& library) {
    if (library.hFile != nullptr) {
        wchar_t path[MAX_PATH * 2] = {};
        const DWORD length = GetFinalPathNameByHandleW(library.hFile, path, MAX_PATH * 2, 0);
        // A buffer that is too small makes the call return the size it needs, 520 or more, so that
        // case falls through to the loader's name, as a failure does.
        if (length > 0 && length < MAX_PATH * 2) return path;
    }
    // lpImageName is an address in the watched process that holds a pointer to the name, so it
    // takes two reads: first the pointer, then the text.
    void* name = nullptr;
    if (library.lpImageName == nullptr ||
        !ReadProcessMemory(process, library.lpImageName, &name, sizeof name, nullptr) ||
        name == nullptr) {
        return {};
    }
    wchar_t path[MAX_PATH * 2] = {};
    SIZE_T read = 0;
    if (library.fUnicode == 0) return {};
    // Reading one character less than the zeroed buffer holds keeps the text terminated even if
    // the name fills it.
    ReadProcessMemory(process, name, path, sizeof path - sizeof(wchar_t), &read);
    return path;
}

}  // namespace

// The thread gets its own copy of `exe`, since the caller's string may be gone before the run
// ends. It uses the other members at once, so thread_ must stay the last one declared.
LibraryWatch::LibraryWatch(const std::wstring& exe, const std::vector<std::wstring>& arguments)
    : thread_(
          [this, exe, commandLine = CommandLineOf(exe, arguments)] { Watch(exe, commandLine); }) {}

LibraryWatch::~LibraryWatch() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        started_.wait(lock, [this] { return startDone_; });
        if (child_.process && !ended_) TerminateProcess(child_.process.get(), 1);
    }
    if (thread_.joinable()) thread_.join();
}

DWORD LibraryWatch::ProcessId() {
    std::unique_lock<std::mutex> lock(mutex_);
    started_.wait(lock, [this] { return startDone_; });
    return child_.processId;
}

// Call it at most once: a second join on the emptied thread throws. The join also makes run_
// readable without the lock.
WatchedRun LibraryWatch::Finish() {
    ProcessId();
    thread_.join();
    thread_ = std::thread();
    return run_;
}

void LibraryWatch::Watch(const std::wstring& exe, std::wstring commandLine) {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    const UniqueFile nowhere(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                         OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nowhere.get();
    startup.hStdOutput = nowhere.get();
    startup.hStdError = nowhere.get();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The debugging thread must be the one that starts the process.
        child_ = StartChildProcess(exe.c_str(), std::move(commandLine), true,
                                   CREATE_NO_WINDOW | DEBUG_ONLY_THIS_PROCESS, startup);
        run_.started = static_cast<bool>(child_.process);
        // Set after a failed start too, or ProcessId and the destructor would wait forever.
        startDone_ = true;
    }
    started_.notify_all();
    if (!child_.process) return;
    for (;;) {
        DEBUG_EVENT event{};
        // The wait begins anew with each report, so the limit applies to the silence between two
        // reports.
        if (!WaitForDebugEvent(&event, kLongestRun)) {
            // The report of its end follows.
            TerminateProcess(child_.process.get(), 1);
            continue;
        }
        DWORD answer = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                if (event.u.CreateProcessInfo.hFile != nullptr) {
                    CloseHandle(event.u.CreateProcessInfo.hFile);
                }
                break;
            case LOAD_DLL_DEBUG_EVENT: {
                const std::wstring path = LibraryPath(child_.process.get(), event.u.LoadDll);
                if (!path.empty()) run_.libraries.insert(FileNameInLowerCase(path));
                // The debugger owns this handle; it is closed only after LibraryPath has used it.
                if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
                break;
            }
            case EXCEPTION_DEBUG_EVENT:
                // The loader's breakpoint for a debugger goes on; every other exception is
                // the program's own to handle.
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                    answer = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            case EXIT_PROCESS_DEBUG_EVENT: {
                run_.exitCode = event.u.ExitProcess.dwExitCode;
                // Answered here because the return skips the common answer below, and the process
                // cannot finish until its last report is answered.
                ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
                const std::lock_guard<std::mutex> lock(mutex_);
                ended_ = true;
                return;
            }
            default:
                break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
    }
}

}  // namespace tarnwick::e2e
