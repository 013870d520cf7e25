// Runs TarnwickCmd.exe as a script would and collects what it wrote to each stream.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/child_process.h"

namespace tarnwick::e2e {

struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output, as bytes
    std::string errors;  // standard error, as bytes, without the warning below
    // The warning that a folder on this computer's drive reaches no other workstation, which
    // every run on a temporary folder gets; kept apart so that standard error shows the rest.
    std::string localDriveWarning;
};

// A run that the driver started and reads from while it goes on, so that it can also stop
// it: kill it or send it Ctrl+Break.
class RunningTool {
  public:
    // `flags` are CreateProcessW's creation flags; `currentFolder` empty: the driver's.
    RunningTool(const std::wstring& exe, const std::vector<std::wstring>& arguments,
                DWORD flags = CREATE_NO_WINDOW, const std::wstring& currentFolder = {});
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;
    // Ends a run that a test left going.
    ~RunningTool();

    bool Started() const { return static_cast<bool>(child_.process); }
    DWORD ProcessId() const { return child_.processId; }
    HANDLE Process() const { return child_.process.get(); }
    // What the run wrote to standard error so far, while it goes on.
    std::string ErrorsSoFar();
    // Waits for the end and returns the exit code and both streams.
    ToolRun Finish();

  private:
    ChildProcess child_;
    UniqueHandle outputRead_;
    UniqueHandle errorRead_;
    std::mutex streams_;  // guards both texts while the readers fill them
    std::string output_;
    std::string errors_;
    std::thread outputReader_;
    std::thread errorReader_;
};

// The command line that runs `exe` with `arguments`, each quoted by the rules the C runtime
// parses with.
std::wstring CommandLineOf(const std::wstring& exe, const std::vector<std::wstring>& arguments);

// Quotes each argument by the rules the C runtime parses with. Runs in `currentFolder`, or
// in the driver's current folder when it is empty.
ToolRun RunTool(const std::wstring& exe, const std::vector<std::wstring>& arguments,
                const std::wstring& currentFolder = {});

// What the console of `processId` shows, read by attaching to it for the moment.
std::wstring ConsoleText(DWORD processId);

// Text as UTF-8 bytes, the form the tool writes into a pipe.
std::string Utf8(const std::wstring& text);

}  // namespace tarnwick::e2e
