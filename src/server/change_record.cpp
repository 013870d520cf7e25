/*
 * Builds the insertion strings of an Application log event from a change record and hands them to
 * the sink with the event's ID.
 */
#include "server/change_record.h"

namespace tarnwick {

std::vector<std::wstring> EventStrings(EventSink& sink, const ChangeRecord& record) {
    std::vector<std::wstring> strings{sink.UserName(), sink.ComputerName(), record.maker,
                                      record.application};
    // The list grows by stages: four strings for reset, five without an installer, eight with one.
    if (record.eventId == event_id::kReset) return strings;
    strings.push_back(record.folder);
    if (!record.installer) return strings;
    strings.push_back(*record.installer);
    // The placeholder keeps the signer in eighth place.
    strings.push_back(record.version.value_or(L"keine Versionsangabe"));
    strings.push_back(record.signer.value_or(L"nicht signiert"));
    return strings;
}

void RecordChange(EventSink& sink, const ChangeRecord& record) {
    sink.Report(record.eventId, EventStrings(sink, record));
}

}  // namespace tarnwick
