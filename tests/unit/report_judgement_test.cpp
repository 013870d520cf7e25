// Judging one record: each field's part in the state, the order of the states, and the
// record's own faults.
#include <gtest/gtest.h>

#include "report/judgement.h"
#include "report/record.h"
#include "report/utc_time.h"
#include "support/case_name.h"
#include "support/record_builder.h"

namespace tarnwick {
namespace {

using testing::RecordBuilder;

constexpr std::int64_t kNow = 1797411600;  // 2026-12-16T09:00:00Z
const RecordName kName{L"anna", L"PC1"};

// An hour old and in order: unchanged, it is judged current with no reason. Cases change a field
// or two of it, so the resulting state can be traced to those fields.
RecordBuilder Current() { return RecordBuilder("PC1", "FIRMA\\anna", "2026-12-16T08:00:00Z"); }

// Goes through the JSON text and ParseRecord(), so a case covers the parser together with the
// judgement. A record that cannot be parsed is reported as a failure and yields a default
// Judgement, because value() must not be called on an error.
Judgement Judged(const RecordBuilder& record, std::int64_t staleAfterDays = 7) {
    auto parsed = ParseRecord(record.Json());
    EXPECT_TRUE(parsed.ok()) << parsed.error().description;
    if (!parsed.ok()) return {};
    return JudgeRecord(parsed.value(), kName, JudgingRules{kNow, staleAfterDays});
}

// A record and what judging it must give. The reason is empty exactly where the expected state is
// current.
struct JudgingCase {
    std::string name;
    RecordBuilder record;
    PairState state;
    std::wstring reason;
};

// With its prefix the suite is registered as Records/JudgingTest. The plain tests further down can
// therefore use the name JudgingTest without mixing two fixture classes in one suite.
class JudgingTest : public ::testing::TestWithParam<JudgingCase> {};

TEST_P(JudgingTest, GivesTheStateAndTheReason) {
    const Judgement judgement = Judged(GetParam().record);
    // Compared by name, so that a failure shows words instead of enumerator numbers.
    EXPECT_EQ(StateName(judgement.state), std::wstring(StateName(GetParam().state)));
    EXPECT_EQ(judgement.reason, GetParam().reason);
}

// Silence outranks a problem, and a problem outranks pending. Several problems are joined by a
// semicolon, but a missing configuration file hides the missing installer. Against kNow,
// 2026-12-08T08:59:59Z is eight days and a second old and silent, while exactly seven days is
// still current. A clock may run ahead by five minutes, 09:05:00, but not by a second more. An
// unsigned installer is no problem by itself. Computer and user are compared without regard to
// case, but the user needs a domain. A null for installerCurrent means unknown, not outdated.
INSTANTIATE_TEST_SUITE_P(
    Records, JudgingTest,
    ::testing::Values(
        JudgingCase{"current", Current(), PairState::kCurrent, L""},
        JudgingCase{"pending", Current().Set("installerCurrent", "false"), PairState::kPending,
                    L"veröffentlichte Update-Datei noch nicht installiert"},
        JudgingCase{"from_the_internet", Current().Set("localUpdateURL", R"("")"),
                    PairState::kNotConnected, L"Updates aus dem Internet"},
        JudgingCase{"not_installed",
                    Current()
                        .Set("installed", "false")
                        .Set("localUpdateURL", "null")
                        .Set("configFilePresent", "null"),
                    PairState::kNotConnected, L"Anwendung nicht installiert"},
        JudgingCase{"config_missing",
                    Current().Set("configFilePresent", "false").Set("installerPresent", "false"),
                    PairState::kProblem, L"Konfigurationsdatei fehlt im Verzeichnis"},
        JudgingCase{"config_unreadable",
                    Current().Set("configFileUnreadable", R"("Zugriff verweigert")"),
                    PairState::kProblem, L"Konfigurationsdatei nicht lesbar: Zugriff verweigert"},
        JudgingCase{"installer_missing", Current().Set("installerPresent", "false"),
                    PairState::kProblem, L"Update-Datei fehlt im Verzeichnis"},
        JudgingCase{"config_not_current", Current().Set("configCurrent", "false"),
                    PairState::kProblem, L"Konfigurationsdatei nicht aktuell"},
        JudgingCase{"lock_problem", Current().Set("lockFileProblem", R"("Keine Datei")"),
                    PairState::kProblem, L"Sperrdatei: Keine Datei"},
        JudgingCase{
            "kept_files",
            Current().Set("temporaryFilesKept", R"([{"name":"~tarnwick1.tmp","reason":"x"},)"
                                                R"({"name":"~tarnwick2.tmp","reason":"y"}])"),
            PairState::kProblem,
            L"temporäre Dateien bleiben liegen: ~tarnwick1.tmp, ~tarnwick2.tmp"},
        JudgingCase{"invalid_signature",
                    Current().Set("publishedInstallerSignature", R"("invalid")"),
                    PairState::kProblem, L"Signatur der Update-Datei ungültig"},
        JudgingCase{"other_signer",
                    Current().Set("publishedInstallerSignature", R"("otherSigner")"),
                    PairState::kProblem, L"Update-Datei von einem anderen Herausgeber signiert"},
        JudgingCase{"unsigned_alike", Current().Set("publishedInstallerSignature", R"("unsigned")"),
                    PairState::kCurrent, L""},
        JudgingCase{"writable_by_users", Current().Set("folderWritableByUsers", "true"),
                    PairState::kProblem, L"alle Benutzer dürfen in das Verzeichnis schreiben"},
        JudgingCase{"problem_before_pending",
                    Current().Set("installerCurrent", "false").Set("folderWritableByUsers", "true"),
                    PairState::kProblem, L"alle Benutzer dürfen in das Verzeichnis schreiben"},
        JudgingCase{"every_problem_named",
                    Current().Set("configCurrent", "false").Set("folderWritableByUsers", "true"),
                    PairState::kProblem,
                    L"Konfigurationsdatei nicht aktuell; alle Benutzer dürfen in das "
                    L"Verzeichnis schreiben"},
        JudgingCase{"nothing_to_compare_with", Current().Set("installerCurrent", "null"),
                    PairState::kProblem,
                    L"Stand nicht feststellbar (im Programmverzeichnis fehlt die Update-Datei "
                    L"oder die Konfigurationsdatei zum Vergleich)"},
        JudgingCase{"stale_whatever_it_says",
                    RecordBuilder("PC1", "FIRMA\\anna", "2026-12-08T08:59:59Z")
                        .Set("folderWritableByUsers", "true"),
                    PairState::kSilent, L"letzte Meldung vor 8 Tagen"},
        JudgingCase{"seven_days_is_not_stale",
                    RecordBuilder("PC1", "FIRMA\\anna", "2026-12-09T09:00:00Z"),
                    PairState::kCurrent, L""},
        JudgingCase{"within_the_clock_tolerance",
                    RecordBuilder("PC1", "FIRMA\\anna", "2026-12-16T09:05:00Z"),
                    PairState::kCurrent, L""},
        JudgingCase{"in_the_future", RecordBuilder("PC1", "FIRMA\\anna", "2026-12-16T09:05:01Z"),
                    PairState::kProblem, L"Meldezeit liegt in der Zukunft"},
        JudgingCase{"other_computer", RecordBuilder("PC2", "FIRMA\\anna", "2026-12-16T08:00:00Z"),
                    PairState::kProblem,
                    L"Computer und Benutzer im Bericht passen nicht zum Dateinamen"},
        JudgingCase{"other_user", RecordBuilder("PC1", "FIRMA\\bert", "2026-12-16T08:00:00Z"),
                    PairState::kProblem,
                    L"Computer und Benutzer im Bericht passen nicht zum Dateinamen"},
        JudgingCase{"user_without_domain", RecordBuilder("PC1", "anna", "2026-12-16T08:00:00Z"),
                    PairState::kProblem,
                    L"Computer und Benutzer im Bericht passen nicht zum Dateinamen"},
        JudgingCase{"names_in_other_case",
                    RecordBuilder("pc1", "firma\\ANNA", "2026-12-16T08:00:00Z"),
                    PairState::kCurrent, L""},
        JudgingCase{"new_fields_are_left_alone", Current().Set("someLaterField", R"({"a":[1]})"),
                    PairState::kCurrent, L""}),
    testing::CaseName());

TEST(JudgingTest, ALongTextFromARecordIsShortenedInTheReason) {
    // Set() takes raw JSON, hence the quotes around the text.
    const Judgement judgement =
        Judged(Current().Set("lockFileProblem", "\"" + std::string(5000, 'x') + "\""));
    // The ellipsis counts towards the limit: kLongestQuote - 1 letters and the ellipsis make
    // kLongestQuote characters. The words in front of the quote are not included.
    EXPECT_EQ(judgement.reason, L"Sperrdatei: " + std::wstring(kLongestQuote - 1, L'x') + L"…");
}

TEST(JudgingTest, StaleAfterCountsWholeDays) {
    // Two days and one hour before kNow. The age is rounded down to 2, which exceeds a limit of 1
    // and gives the text with 2 days, but stays within a limit of 3.
    const RecordBuilder twoDaysOld("PC1", "FIRMA\\anna", "2026-12-14T08:00:00Z");
    EXPECT_EQ(Judged(twoDaysOld, 1).state, PairState::kSilent);
    EXPECT_EQ(Judged(twoDaysOld, 1).reason, L"letzte Meldung vor 2 Tagen");
    EXPECT_EQ(Judged(twoDaysOld, 3).state, PairState::kCurrent);
}

// Holds the raw bytes rather than a builder, because some cases are not valid JSON at all.
struct ParsingCase {
    std::string name;
    std::string bytes;
    std::wstring reason;
};

class ParsingTest : public ::testing::TestWithParam<ParsingCase> {};

TEST_P(ParsingTest, NamesWhatIsWrong) {
    auto record = ParseRecord(GetParam().bytes);
    // Stops here if the record was accepted, since there would be no error to read a description
    // from.
    ASSERT_FALSE(record.ok());
    EXPECT_EQ(record.error().description, GetParam().reason);
}

// Byte positions count from 1: in {"installed":tru} the closing brace, where the word breaks off,
// is byte 17, and an extra x after a whole record is at its size plus one. Nine nested arrays fail
// for their depth before it matters that they are no object. A repeated name is refused even
// inside a nested object. The schema is checked before the other fields, so version 2 is reported
// although installed is missing too. Among the rest, the first wrong field is named: installed
// before computer.
INSTANTIATE_TEST_SUITE_P(
    Records, ParsingTest,
    ::testing::Values(
        ParsingCase{"syntax", "{\"installed\":tru}",
                    L"Bericht ist kein gültiges JSON (Fehler bei Byte 17)"},
        ParsingCase{"trailing_bytes", Current().Json() + "x",
                    L"Bericht ist kein gültiges JSON (Fehler bei Byte " +
                        std::to_wstring(Current().Json().size() + 1) + L")"},
        ParsingCase{"string", "\"text\"", L"Bericht ist kein JSON-Objekt"},
        ParsingCase{"deep", std::string(9, '[') + std::string(9, ']'),
                    L"Bericht ist zu tief verschachtelt"},
        ParsingCase{
            "twice_inside",
            Current().Set("temporaryFilesKept", R"([{"name":"a","name":"b","reason":""}])").Json(),
            L"Feld \"name\" steht mehrfach im Bericht"},
        ParsingCase{"missing", Current().Remove("computer").Json(), L"Feld \"computer\" fehlt"},
        ParsingCase{"null_where_required", Current().Set("installed", "null").Json(),
                    L"Feld \"installed\" hat einen ungültigen Wert"},
        ParsingCase{"number_as_text", Current().Set("configCurrent", "1").Json(),
                    L"Feld \"configCurrent\" hat einen ungültigen Wert"},
        ParsingCase{"unknown_signature",
                    Current().Set("publishedInstallerSignature", R"("trusted")").Json(),
                    L"Feld \"publishedInstallerSignature\" hat einen ungültigen Wert"},
        ParsingCase{"texts_list", Current().Set("temporaryFiles", "[1]").Json(),
                    L"Feld \"temporaryFiles\" hat einen ungültigen Wert"},
        ParsingCase{"schema_text", Current().Set("schema", R"("1")").Json(),
                    L"unbekannte Berichtsversion \"1\""},
        ParsingCase{"schema_first", Current().Set("schema", "2").Remove("installed").Json(),
                    L"unbekannte Berichtsversion 2"},
        ParsingCase{"first_wrong_field_named",
                    Current().Set("installed", "1").Remove("computer").Json(),
                    L"Feld \"installed\" hat einen ungültigen Wert"}),
    testing::CaseName());

TEST(RecordTest, AByteOrderMarkIsAllowed) {
    // The three bytes are the UTF-8 byte order mark, which some Windows programs put at the start
    // of a text file. The parser has to skip them before the opening brace.
    EXPECT_TRUE(ParseRecord("\xEF\xBB\xBF" + Current().Json()).ok());
}

TEST(RecordTest, TextsAreReadAsUtf8) {
    // The narrow literals must reach the parser as UTF-8, so the compiler has to encode them that
    // way. Ä is then two bytes in the record and one wide character in the result.
    auto record = ParseRecord(RecordBuilder("PC-Ä", "FIRMA\\jörg", "2026-12-16T08:00:00Z").Json());
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.value().computer, L"PC-Ä");
    EXPECT_EQ(record.value().user, L"FIRMA\\jörg");
}

TEST(UtcTimeTest, ReadsOnlyTheRecordsForm) {
    EXPECT_EQ(ParseUtcTime("2026-12-16T09:00:00Z"), kNow);
    // Fractions of a second are accepted and dropped, so both texts give the same moment.
    EXPECT_EQ(ParseUtcTime("2026-12-16T09:00:00.1234567Z"), kNow);
    // The earliest moment accepted; one second before it is among the refused texts below.
    EXPECT_EQ(ParseUtcTime("1970-01-01T00:00:00Z"), 0);
    // A leap day: 19782 days after the start of 1970, times 86400 seconds.
    EXPECT_EQ(ParseUtcTime("2024-02-29T00:00:00Z"), 1709164800);
    // Each text departs from the form in one way: no Z, a space for the T, an offset, a day,
    // month, hour or second out of range, a year before 1970, or a point without digits. The sign
    // in +026 and the full-width digit are there because lenient number parsing might let them
    // through.
    for (const char* wrong :
         {"2026-12-16T09:00:00", "2026-12-16 09:00:00Z", "2026-12-16T09:00:00+01:00",
          "2025-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-12-16T24:00:00Z",
          "2026-12-16T09:00:60Z", "1969-12-31T23:59:59Z", "2026-12-16T09:00:00.Z",
          "+026-12-16T09:00:00Z", "２026-12-16T09:00:00Z", ""}) {
        EXPECT_EQ(ParseUtcTime(wrong), std::nullopt) << wrong;
    }
}

TEST(UtcTimeTest, WritesWhatItReads) {
    // From the first moment to 9999-12-31T23:59:59Z, the last one whose year fits in four digits.
    for (const std::int64_t moment :
         {std::int64_t{0}, kNow, std::int64_t{1709164800}, std::int64_t{253402300799}}) {
        const std::wstring text = UtcTimeText(moment);
        // The written form is plain ASCII, so narrowing it character by character loses nothing.
        EXPECT_EQ(ParseUtcTime(std::string(text.begin(), text.end())), moment);
    }
    EXPECT_EQ(UtcTimeText(kNow), L"2026-12-16T09:00:00Z");
    // The German form stops at the minute, so unlike the other it cannot be turned back into the
    // exact moment.
    EXPECT_EQ(GermanTimeText(UtcCivilTime(kNow)), L"16.12.2026 09:00");
}

}  // namespace
}  // namespace tarnwick
