/*
 * Discards each report and knows no names, so code that records changes runs unchanged without a
 * log.
 */
#include "platform/event_log.h"

namespace tarnwick {
namespace {

// This system has no Application log.
class PosixEventSink final : public EventSink {
  public:
    void Report(std::uint32_t, const std::vector<std::wstring>&) override {}
    // Empty is also what the Windows sink returns when the name cannot be read.
    std::wstring UserName() override { return std::wstring(); }
    std::wstring ComputerName() override { return std::wstring(); }
};

}  // namespace

std::unique_ptr<EventSink> CreateSystemEventSink() { return std::make_unique<PosixEventSink>(); }

}  // namespace tarnwick
