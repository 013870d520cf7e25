/*
 * Opens the event source anew for each report and closes it afterwards, so the sink holds no
 * handle and no state between calls. Every failure ends quietly: a lost record or an empty name.
 */
#include <windows.h>

#include "platform/event_log.h"

namespace tarnwick {
namespace {

constexpr wchar_t kSource[] = L"Tarnwick";

class WindowsEventSink final : public EventSink {
  public:
    void Report(std::uint32_t eventId, const std::vector<std::wstring>& strings) override {
        const HANDLE source = RegisterEventSourceW(nullptr, kSource);
        if (source == nullptr) return;
        // Borrows the characters of `strings`, which outlives the call; nothing is copied, and the
        // order stays that of the insertion strings.
        std::vector<const wchar_t*> inserts;
        for (const std::wstring& text : strings) inserts.push_back(text.c_str());
        ReportEventW(source, EVENTLOG_INFORMATION_TYPE, 0, eventId, nullptr,
                     static_cast<WORD>(inserts.size()), 0, inserts.data(), nullptr);
        DeregisterEventSource(source);
    }

    std::wstring UserName() override {
        wchar_t name[257] = {};
        // Counted in characters, including the terminating null, not in bytes.
        DWORD size = static_cast<DWORD>(std::size(name));
        return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
    }

    std::wstring ComputerName() override {
        wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = static_cast<DWORD>(std::size(name));
        return GetComputerNameW(name, &size) ? std::wstring(name) : std::wstring();
    }
};

}  // namespace

std::unique_ptr<EventSink> CreateSystemEventSink() { return std::make_unique<WindowsEventSink>(); }

}  // namespace tarnwick
