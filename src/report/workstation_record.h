// A workstation's record in a report folder: what `status` found there, as `status --json`
// writes it, followed by who reported it and when. Written by `status --report=`.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/workstation_identity.h"
#include "report/json_writer.h"

namespace tarnwick {

inline constexpr int kRecordSchema = 1;

// Who reported, when, and with which Tarnwick.
struct RecordSender {
    WorkstationIdentity identity;
    std::chrono::system_clock::time_point reportedAt;
    std::wstring tarnwickVersion;
};

// The time in UTC as ISO 8601 to the second: "2026-12-16T07:51:17Z".
std::wstring UtcTimestamp(std::chrono::system_clock::time_point time);

// The record's bytes: the fields of `status`, in their order, then "computer", "user",
// "reportedAt", "tarnwickVersion" and "schema", as one line of UTF-8 ending in CR LF.
std::string WorkstationRecord(Json status, const RecordSender& sender);

// Writes `record` as `folder` + `name` whole, as published files are written: into a
// temporary file in the folder, which then replaces the pair's earlier record by one rename.
// A folder, device or link at the name is refused and left alone.
Status WriteRecordFile(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                       std::string_view record);

// What `status --report=` does after showing the status: reads this computer's and user's
// names, and writes their record of `status` into `folder` (a full path ending in "\").
// A failure's description is the whole German message.
Status ReportWorkstation(FileSystem& files, IdentityReader& identity, const std::wstring& folder,
                         Json status, std::chrono::system_clock::time_point reportedAt,
                         const std::wstring& tarnwickVersion);

// The message for a record that `path` names and that could not be written.
Error RecordNotWritten(const std::wstring& path, const Error& reason);

}  // namespace tarnwick
