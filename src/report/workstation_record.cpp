#include "report/workstation_record.h"

#include <cwchar>
#include <iterator>

#include "report/record_file_name.h"
#include "report/record_texts.h"
#include "server/staged_file.h"

namespace tarnwick {

std::wstring UtcTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const sys_seconds seconds = floor<std::chrono::seconds>(time);
    const sys_days day = floor<days>(seconds);
    const year_month_day date(day);
    const hh_mm_ss clock(seconds - day);
    wchar_t text[32] = {};
    std::swprintf(text, std::size(text), L"%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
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
    const std::wstring path = folder + name;
    // As at a name of Tarnwick's own: a link there could lead outside the folder.
    if (auto failure = files.CheckOwnFile(path, OwnFileUse::kAny)) return failure;
    auto staged =
        StageWrite(files, folder, [record](OutputFile& file) { return file.Write(record); });
    if (!staged.ok()) return staged.error();
    return staged.value().MoveTo(path);
}

Error RecordNotWritten(const std::wstring& path, const Error& reason) {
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
    if (!name.ok()) return name.error();
    const std::string record = WorkstationRecord(
        std::move(status), RecordSender{names.value(), reportedAt, tarnwickVersion});
    if (auto failure = WriteRecordFile(files, folder, name.value(), record)) {
        return RecordNotWritten(folder + name.value(), *failure);
    }
    return std::nullopt;
}

}  // namespace tarnwick
