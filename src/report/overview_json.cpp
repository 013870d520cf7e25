/*
 * Writes the overview as a single JSON object through a text buffer. The head and the folder
 * counts are built as one JSON value, while the pairs are dumped one at a time, so that a large
 * fleet never needs a JSON tree of all its rows.
 */
#include "report/overview_json.h"

#include <nlohmann/json.hpp>

#include "platform/utf8.h"
#include "report/utc_time.h"

namespace tarnwick {
namespace {

using Json = nlohmann::ordered_json;

// dump() throws on invalid UTF-8, so lone surrogates, which file names on Windows can contain, are
// dealt with before encoding. A text that still cannot be encoded becomes empty.
std::string Utf8(const std::wstring& text) {
    return utf8::Encode(utf8::WithoutLoneSurrogates(text)).value_or(std::string());
}

std::wstring Dumped(const Json& json) { return utf8::Decode(json.dump()); }

// States with a count of zero are written too, so a script finds the same keys in each folder.
Json Counts(const FolderCounts& folder) {
    Json counts = Json::object();
    for (const PairState state : kAllStates) {
        counts[Utf8(StateName(state))] = folder.counts[IndexOf(state)];
    }
    return counts;
}

Json Pair(const PairRow& row) {
    Json pair = Json::object();
    pair["computer"] = Utf8(row.Computer());
    pair["user"] = Utf8(row.User());
    pair["file"] = Utf8(row.file);
    pair["state"] = Utf8(StateName(row.state));
    pair["reason"] = Utf8(row.reason);
    pair["reportedAt"] = row.reportedAt ? Json(Utf8(UtcTimeText(*row.reportedAt))) : Json(nullptr);
    return pair;
}

}  // namespace

// The head and the folders as one object, whose closing brace gives way to the pairs, which
// are written one by one.
void WriteOverviewJson(const Overview& overview, BufferedText& out) {
    Json head = Json::object();
    head["reportFolder"] = Utf8(overview.reportFolder);
    head["staleAfterDays"] = overview.rules.staleAfterDays;
    head["madeAt"] = Utf8(UtcTimeText(overview.rules.now));
    Json folders = Json::array();
    for (const FolderCounts& folder : overview.folders) {
        Json entry = Json::object();
        entry["folder"] = folder.folder ? Json(Utf8(*folder.folder)) : Json(nullptr);
        entry["counts"] = Counts(folder);
        folders.push_back(std::move(entry));
    }
    head["folders"] = std::move(folders);
    std::wstring opening = Dumped(head);
    // The head already has fields, so the comma that follows is valid JSON.
    opening.pop_back();  // the closing brace
    out << opening << L",\"pairs\":[";
    bool first = true;
    for (const PairRow* row : PairsByName(overview)) {
        if (!first) out << L",";
        first = false;
        out << Dumped(Pair(*row));
    }
    out << L"]}\r\n";
}

}  // namespace tarnwick
