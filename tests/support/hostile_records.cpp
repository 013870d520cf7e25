/*
 * Builds a table of report-folder entries, from sound records to broken JSON, odd names and
 * entries that are not records, each with the row it should give. A case's content is fixed when
 * the table is built, but nothing touches the disk until a test calls make with a TempFolder and
 * the case's own file name. Record and RecordBuilder supply the JSON, and Bytes wraps finished
 * text in a writer. The expected states depend on the fixed clock kHostileNow, not on the system's
 * time.
 */
#include "support/hostile_records.h"

#include <filesystem>

#include "support/record_builder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tarnwick::testing {
namespace {

// One hour before kHostileNow, so that age alone gives a record no special state. Cases about time
// pass their own stamp to RecordBuilder: 2026-12-01T08:00:00Z is 15 days and one hour old, hence
// "vor 15 Tagen", and 2027-01-01 lies ahead of the clock.
constexpr char kRecent[] = "2026-12-16T08:00:00Z";
// Holds neither a quote nor a backslash, so Quoted leaves it unchanged between the JSON quotes.
// The case that puts it in lockFileProblem expects the same raw text in the reason; escaping it is
// left to whatever prints the reason.
constexpr char kScript[] = "<script>alert(1)</script>";

// Writes `bytes` at the case's name.
std::function<void(const TempFolder&, const std::wstring&)> Bytes(std::string bytes) {
    // The text is captured by value because the writer is called long after this parameter is
    // gone.
    return
        [bytes](const TempFolder& folder, const std::wstring& file) { folder.Write(file, bytes); };
}

// The record is turned into text here, at once, so the temporary that a chain of Set, Remove or
// Repeat refers to need not outlive the call, and later changes to a builder would not reach the
// case.
std::function<void(const TempFolder&, const std::wstring&)> Json(const RecordBuilder& record) {
    return Bytes(record.Json());
}

// Takes the user without a domain, as it stands before the "@" in the file name. The single
// backslash added here is doubled by Quoted: "anna" becomes "FIRMA\\anna" in the JSON.
RecordBuilder Record(const std::string& computer, const std::string& user) {
    return RecordBuilder(computer, "FIRMA\\" + user, kRecent);
}

}  // namespace

// Rows follow the member order of HostileRecord: name, file, make, listed, state, reasonPart. An
// empty reasonPart names no text to look for. File names differ between rows, so that all cases
// can share one folder.
std::vector<HostileRecord> HostileRecords() {
    // Cut to half or a third of its length, this record loses its closing brace and can no longer
    // be parsed. The link case below uses it whole.
    const std::string valid = Record("PC-CUT", "cut").Json();
    // Sizes matter in the nesting cases: 100000 brackets must fail as too large, while 65000
    // brackets, and 10000 objects of five characters (50000 bytes), must get past the size limit
    // and fail on depth. Moving that limit below 65000 or above 100000 bytes changes which reason
    // appears. The right-to-left user name is split into two literals because the "e" of "exe"
    // would otherwise be read as another hex digit of \xAE. In the UTF-8 case, \xC3 needs a
    // continuation byte and 0x28 is none.
    std::vector<HostileRecord> cases = {
        {"current", L"anna@PC-OK.json", Json(Record("PC-OK", "anna")), true, PairState::kCurrent,
         L""},
        {"pending", L"bert@PC-OLD.json",
         Json(Record("PC-OLD", "bert").Set("installerCurrent", "false")), true, PairState::kPending,
         L"noch nicht installiert"},
        {"from_the_internet", L"cora@PC-NET.json",
         Json(Record("PC-NET", "cora").Set("localUpdateURL", R"("")")), true,
         PairState::kNotConnected, L"Internet"},
        {"stale", L"dora@PC-OFF.json",
         Json(RecordBuilder("PC-OFF", "FIRMA\\dora", "2026-12-01T08:00:00Z")), true,
         PairState::kSilent, L"vor 15 Tagen"},
        {"not_json", L"nojson@PC-1.json", Bytes("Hallo, Welt"), true, PairState::kProblem,
         L"kein gültiges JSON"},
        {"empty", L"empty@PC-2.json", Bytes(""), true, PairState::kProblem, L"kein gültiges JSON"},
        {"truncated", L"cut@PC-CUT.json", Bytes(valid.substr(0, valid.size() / 2)), true,
         PairState::kProblem, L"kein gültiges JSON"},
        {"ten_megabytes", L"big@PC-3.json",
         Bytes("{\"installed\":\"" + std::string(10 << 20, 'x') + "\"}"), true, PairState::kProblem,
         L"Bericht zu groß"},
        {"nested_100000_deep", L"deep@PC-4.json", Bytes(std::string(100000, '[')), true,
         PairState::kProblem, L"Bericht zu groß"},
        {"nested_within_the_bound", L"deeper@PC-5.json", Bytes(std::string(65000, '[')), true,
         PairState::kProblem, L"zu tief verschachtelt"},
        {"nested_objects", L"objects@PC-6.json", Bytes([] {
             std::string json;
             for (int i = 0; i < 10000; ++i) json += "{\"a\":";
             return json;
         }()),
         true, PairState::kProblem, L"zu tief verschachtelt"},
        {"wrong_type", L"type@PC-7.json", Json(Record("PC-7", "type").Set("installed", R"("ja")")),
         true, PairState::kProblem, L"Feld \"installed\" hat einen ungültigen Wert"},
        {"wrong_type_inside", L"kept@PC-8.json",
         Json(Record("PC-8", "kept").Set("temporaryFilesKept", R"([{"name":1,"reason":""}])")),
         true, PairState::kProblem, L"Feld \"temporaryFilesKept\" hat einen ungültigen Wert"},
        {"missing_field", L"gap@PC-9.json", Json(Record("PC-9", "gap").Remove("reportedAt")), true,
         PairState::kProblem, L"Feld \"reportedAt\" fehlt"},
        {"duplicate_key", L"twice@PC-10.json",
         Json(Record("PC-10", "twice")
                  .Set("installerCurrent", "false")
                  .Repeat("installerCurrent", "true")),
         true, PairState::kProblem, L"Feld \"installerCurrent\" steht mehrfach im Bericht"},
        {"future_time", L"future@PC-11.json",
         Json(RecordBuilder("PC-11", "FIRMA\\future", "2027-01-01T00:00:00Z")), true,
         PairState::kProblem, L"in der Zukunft"},
        {"no_time", L"when@PC-12.json",
         Json(Record("PC-12", "when").Set("reportedAt", "\"gestern\"")), true, PairState::kProblem,
         L"Feld \"reportedAt\" hat einen ungültigen Wert"},
        {"unknown_schema", L"next@PC-13.json", Json(Record("PC-13", "next").Set("schema", "2")),
         true, PairState::kProblem, L"unbekannte Berichtsversion 2"},
        {"not_an_object", L"list@PC-14.json", Bytes("[1,2,3]"), true, PairState::kProblem,
         L"kein JSON-Objekt"},
        {"invalid_utf8", L"bytes@PC-15.json",
         Json(Record("PC-15", "bytes").Set("installerSigner", "\"\xC3\x28\"")), true,
         PairState::kProblem, L"kein gültiges JSON"},
        {"computer_named_script", L"eve@PC-EVE.json", Json(Record(kScript, "eve")), true,
         PairState::kProblem, L"passen nicht zum Dateinamen"},
        {"script_in_a_reason", L"mallory@PC-MAL.json",
         Json(Record("PC-MAL", "mallory").Set("lockFileProblem", RecordBuilder::Quoted(kScript))),
         true, PairState::kProblem, L"Sperrdatei: <script>alert(1)</script>"},
        {"markup_in_the_folder", L"trudy@PC-TRU.json",
         Json(Record("PC-TRU", "trudy")
                  .Set("localUpdateURL", R"("\\\\srv\\<img src=x onerror=alert(1)>\\")")
                  .Set("installerCurrent", "false")),
         true, PairState::kPending, L"noch nicht installiert"},
        {"quotes", L"o'brien&co@PC-Q.json",
         Json(Record("PC-Q", "o'brien&co")
                  .Set("configFileUnreadable", R"("Datei \"a\" & 'b' </td></tr></table>")")),
         true, PairState::kProblem, L"Datei \"a\" & 'b' </td></tr></table>"},
        {"right_to_left", L"\u202Eexe.cod@PC-RTL.json",
         Json(Record("PC-RTL",
                     "\xE2\x80\xAE"
                     "exe.cod")
                  .Set("lockFileProblem", "\"\\u202egnp.exe \\u0007\\u001b[31mrot\\u0000\"")),
         true, PairState::kProblem, L"Sperrdatei: \u202Egnp.exe"},
        {"no_record_name", L"ohne-at-zeichen.json", Bytes("{}"), true, PairState::kProblem,
         L"Dateiname hat nicht die Form"},
        {"not_a_record", L"liesmich.txt", Bytes("Hallo"), false, PairState::kProblem, L""},
        {"folder_at_a_record_name", L"dir@PC-DIR.json",
         [](const TempFolder& folder, const std::wstring& file) { folder.MakeSubfolder(file); },
         false, PairState::kProblem, L""},
        {"leftover_of_a_killed_writer", L"~tarnwick0badf00d.tmp",
         Bytes(valid.substr(0, valid.size() / 3)), false, PairState::kProblem, L""},
    };
#ifndef _WIN32
    cases.push_back({"control_characters_in_the_name", L"ctl\x01\x1b@PC-CTL.json",
                     Json(Record("PC-CTL", "").Set("user", R"("FIRMA\\ctl\u0001\u001b")")), true,
                     PairState::kCurrent, L""});
    // The closure copies the record, since the local variable ends with this function. The entry
    // must be skipped for being a link, although a readable file lies behind it.
    cases.push_back({"link_at_a_record_name", L"link@PC-LNK.json",
                     [valid](const TempFolder& folder, const std::wstring& file) {
                         // The target lies in the same folder, under a name that, like
                         // liesmich.txt, should give no row of its own.
                         folder.Write(L"elsewhere.txt", valid);
                         std::filesystem::create_symlink(folder.Native(L"elsewhere.txt"),
                                                         folder.Native(file));
                     },
                     false, PairState::kProblem, L""});
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so an
    // overview that opened this entry before checking its kind would hang.
    cases.push_back({"fifo_at_a_record_name", L"fifo@PC-FIFO.json",
                     [](const TempFolder& folder, const std::wstring& file) {
                         ::mkfifo(folder.Native(file).c_str(), 0600);
                     },
                     false, PairState::kProblem, L""});
#endif
    return cases;
}

}  // namespace tarnwick::testing
