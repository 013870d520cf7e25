// The record of a change in the Application log: which command, by whom, on what.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_log.h"

namespace tarnwick {

// The event IDs of the message table (platform/event_messages.mc), one per command.
namespace event_id {
constexpr std::uint32_t kSetup = 1;
constexpr std::uint32_t kReset = 2;
constexpr std::uint32_t kExtract = 3;
constexpr std::uint32_t kConnect = 4;
}  // namespace event_id

struct ChangeRecord {
    std::uint32_t eventId = 0;
    std::wstring maker;
    std::wstring application;
    std::wstring folder;  // empty for reset
    // For set-up and extract: the installer published, its version and its signer.
    std::optional<std::wstring> installer;
    std::optional<std::wstring> version;
    std::optional<std::wstring> signer;
};

// The insertion strings of the event, in the order the message table numbers them.
std::vector<std::wstring> EventStrings(EventSink& sink, const ChangeRecord& record);

// Writes the event; a failure never reaches the caller.
void RecordChange(EventSink& sink, const ChangeRecord& record);

}  // namespace tarnwick
