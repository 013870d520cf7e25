/*
 * Turns a finished status object into one workstation's record and puts it into a report folder.
 * ReportWorkstation runs the steps in order: read the names, derive the file name from them, build
 * the bytes, write them. The first failure ends the run, so the folder is not touched before the
 * names and the file name are known.
 */
#include "report/workstation_record.h"

#include "report/record_file_name.h"
#include "report/record_texts.h"
#include "report/utc_time.h"
#include "server/staged_file.h"

namespace tarnwick {

std::wstring UtcTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // `floor` rounds towards the past on both sides of 1970, where a plain duration cast rounds
    // towards zero: 07:51:17.9 gives 07:51:17, and half a second before the epoch gives -1, not 0.
    return UtcTimeText(floor<seconds>(time).time_since_epoch().count());
}

std::string WorkstationRecord(Json status, const RecordSender& sender) {
    status["computer"] = JsonString(sender.identity.computer);
    status["user"] = JsonString(sender.identity.user);
    status["reportedAt"] = JsonString(UtcTimestamp(sender.reportedAt));
    status["tarnwickVersion"] = JsonString(sender.tarnwickVersion);
    status["schema"] = kRecordSchema;
    return JsonText(status) + "\r\n";
}

Status WriteRecordFile(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                       std::string_view record) {
    // Plain concatenation: `folder` has to end in its backslash already.
    const std::wstring path = folder + name;
    // As at a name of Tarnwick's own: a link there could lead outside the folder.
    if (auto failure = files.CheckOwnFile(path, OwnFileUse::kAny)) return failure;
    auto staged =
        StageWrite(files, folder, [record](OutputFile& file) { return file.Write(record); });
    if (!staged.ok()) return staged.error();
    return staged.value().MoveTo(path);
}

Error RecordNotWritten(const std::wstring& path, const Error& reason) {
    // The code stays that of the reason, so callers can still tell failures apart. The full stop
    // is added here, so the reason's description has to come without one.
    return Error{reason.code, texts::kRecordNotWrittenBefore + path +
                                  texts::kRecordNotWrittenMiddle + reason.description + L"."};
}

Status ReportWorkstation(FileSystem& files, IdentityReader& identity, const std::wstring& folder,
                         Json status, std::chrono::system_clock::time_point reportedAt,
                         const std::wstring& tarnwickVersion) {
    auto names = identity.Read();
    if (!names.ok()) {
        return Error{names.error().code, texts::kNamesUnknownBefore + names.error().description +
                                             texts::kNamesUnknownAfter};
    }
    auto name = RecordFileName(names.value());
    // Passed on unwrapped, unlike the other two failures: this description has to be a whole
    // message already.
    if (!name.ok()) return name.error();
    const std::string record = WorkstationRecord(
        std::move(status), RecordSender{names.value(), reportedAt, tarnwickVersion});
    if (auto failure = WriteRecordFile(files, folder, name.value(), record)) {
        return RecordNotWritten(folder + name.value(), *failure);
    }
    return std::nullopt;
}

}  // namespace tarnwick
