// Puts a file that is being written on the medium bit by bit, on a thread of its own, while
// the writing goes on: a copy of a gigabyte then no longer waits at its end for the whole
// gigabyte to reach the disk or the server, only for the last part.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/error.h"

namespace tarnwick {

class BackgroundFlush {
  public:
    // Flushes `file` (open for writing; owned by the caller, who keeps it open longer than
    // this object) each time `every` more bytes have been written.
    BackgroundFlush(HANDLE file, std::uint64_t every) : file_(file), every_(every) {}
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;
    // Waits for a flush still running.
    ~BackgroundFlush() { Wait(); }

    // Tells how many bytes have been written in all. Starts a flush when `every` more have
    // been written since the last one started; never waits for one still running.
    void Written(std::uint64_t total);

    // Waits for a flush still running, then flushes the rest. The first failure: the system
    // reports a failed write to the medium only once, to whichever flush comes first.
    Status Finish();

    // Waits for a flush still running, so that the file can be closed.
    void Wait();

  private:
    const HANDLE file_;
    const std::uint64_t every_;
    std::uint64_t startedAt_ = 0;
    std::atomic<bool> finished_{true};
    DWORD failure_ = ERROR_SUCCESS;  // set by the flushing thread, read after joining it
    std::thread flusher_;
};

}  // namespace tarnwick
