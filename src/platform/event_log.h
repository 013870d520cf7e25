// The Windows Application log, where Tarnwick leaves a record of every change it makes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class EventSink {
  public:
    virtual ~EventSink() = default;
    // Writes one information event of source "Tarnwick" with its insertion strings. A
    // failure goes unreported: the record never fails the change it records.
    virtual void Report(std::uint32_t eventId, const std::vector<std::wstring>& strings) = 0;
    // Who made the change, and where.
    virtual std::wstring UserName() = 0;
    virtual std::wstring ComputerName() = 0;
};

// The system's Application log; where there is none, the records go nowhere.
std::unique_ptr<EventSink> CreateSystemEventSink();

}  // namespace tarnwick
