// A workstation's record as the overview reads it: the fields of `status --json` that the
// judgement needs, then who wrote it and when. Records are written by users and read as
// untrusted input: bounded in size and depth, each field checked for its type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace tarnwick {

// The largest record that is read; a larger one is a problem of its own.
inline constexpr std::size_t kLargestRecord = 64 * 1024;
// The deepest nesting of arrays and objects that a record needs (kept files: 3) with room.
inline constexpr std::size_t kDeepestRecord = 8;
// The format of the records this version reads.
inline constexpr std::int64_t kRecordSchema = 1;

enum class RecordSignature { kSameSigner, kOtherSigner, kInvalid, kUnsigned };

struct Record {
    bool installed = false;
    std::wstring localUpdateUrl;  // empty: from the internet, or not installed
    std::optional<bool> configFilePresent;
    std::optional<bool> installerPresent;
    std::optional<bool> installerCurrent;
    std::optional<bool> configCurrent;
    std::optional<std::wstring> configFileUnreadable;
    std::optional<std::wstring> lockFileProblem;
    std::vector<std::wstring> keptFiles;  // the names in temporaryFilesKept
    std::optional<RecordSignature> publishedInstallerSignature;
    std::optional<bool> folderWritableByUsers;
    std::wstring computer;
    std::wstring user;
    std::int64_t reportedAt = 0;  // seconds since 1970-01-01 00:00 UTC
};

// Reads a record's bytes (UTF-8 JSON). A failure's description says in German what is wrong
// with it: not JSON, too deeply nested, a field twice, missing or of the wrong type, an
// unknown format. Fields that this version does not know are left alone.
Result<Record> ParseRecord(std::string_view bytes);

}  // namespace tarnwick
