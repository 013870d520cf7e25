#include <windows.h>

#include <atomic>

#include "platform/console_interrupt.h"

namespace tarnwick {
namespace {

// The system closes the process 5 s after a close event; the handler gives up waiting first.
constexpr DWORD kCleanUpTime = 4500;

std::atomic<bool> requested{false};
HANDLE finished = nullptr;  // set when the command has cleaned up

BOOL WINAPI OnConsoleSignal(DWORD signal) {
    requested = true;
    if (signal == CTRL_CLOSE_EVENT || signal == CTRL_LOGOFF_EVENT ||
        signal == CTRL_SHUTDOWN_EVENT) {
        WaitForSingleObject(finished, kCleanUpTime);
    }
    return TRUE;
}

}  // namespace

ConsoleInterrupt::ConsoleInterrupt() {
    finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A process started in a new process group ignores Ctrl+C until it asks for it again.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleSignal, TRUE);
}

ConsoleInterrupt::~ConsoleInterrupt() {
    // The handler may still wait for the event: it stays open until the process ends.
    SetEvent(finished);
}

bool ConsoleInterrupt::Requested() { return requested; }

}  // namespace tarnwick
