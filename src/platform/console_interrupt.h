// Ctrl+C, Ctrl+Break and the closing of the console, for a console program that must stop
// cleanly instead of being ended in the middle of a write.
#pragma once

namespace tarnwick {

// While it lives, the three signals no longer end the process: they are only recorded, for
// the running command to see and stop at its next step. When the console is closed, the
// system ends the process once the handler returns; the handler waits (a few seconds at
// most) until this object is destroyed, so that the command can clean up first.
class ConsoleInterrupt {
  public:
    ConsoleInterrupt();
    ConsoleInterrupt(const ConsoleInterrupt&) = delete;
    ConsoleInterrupt& operator=(const ConsoleInterrupt&) = delete;
    ~ConsoleInterrupt();

    static bool Requested();
};

}  // namespace tarnwick
