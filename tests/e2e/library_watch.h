// Which libraries a program loads while it runs, seen as a debugger sees them: the system
// reports every library that the process maps, whether its import table names it or the
// program loads it later, and the process never learns that it is watched by name.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/child_process.h"

namespace tarnwick::e2e {

struct WatchedRun {
    bool started = false;
    DWORD exitCode = 0;
    // The file names of the libraries loaded, in lower case ("wintrust.dll").
    std::set<std::wstring> libraries;
};

class LibraryWatch {
  public:
    // Starts `exe` with `arguments` as a debugger would, on a thread of its own that answers
    // the system's reports until the process ends. What it writes goes nowhere.
    LibraryWatch(const std::wstring& exe, const std::vector<std::wstring>& arguments);
    LibraryWatch(const LibraryWatch&) = delete;
    LibraryWatch& operator=(const LibraryWatch&) = delete;
    // Ends a process that a test left running.
    ~LibraryWatch();

    // The process's id once it started; 0 when it could not be started.
    DWORD ProcessId();
    // Waits for the end of the process and tells what it loaded.
    WatchedRun Finish();

  private:
    void Watch(const std::wstring& exe, std::wstring commandLine);

    std::mutex mutex_;
    std::condition_variable started_;
    bool startDone_ = false;
    bool ended_ = false;
    ChildProcess child_;
    WatchedRun run_;
    std::thread thread_;
};

}  // namespace tarnwick::e2e
