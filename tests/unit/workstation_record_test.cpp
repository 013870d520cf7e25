// A workstation's record in a report folder: its content and the order of its fields, its
// file name, and how it is written (whole, over the pair's earlier record only, never
// through a link) by `status --report=`.
#include <gtest/gtest.h>

#include <filesystem>

#include "cmd/command_line_tool.h"
#include "platform/utf8.h"
#include "report/record_file_name.h"
#include "report/workstation_record.h"
#include "support/fake_installation.h"
#include "support/faulty_file_system.h"
#include "support/string_sink.h"
#include "support/temp_folder.h"
#include "version.h"

namespace tarnwick {
namespace {

using testing::FaultyFileSystem;
using testing::StringSink;
using testing::TempFolder;

// The part after the backslash of the logon name, then "@", the computer name and ".json". Tests
// append it directly to a folder's Path(), which already ends in a separator.
constexpr wchar_t kRecordNameWide[] = L"alice@PC-0815.json";

// What follows the status fields in the fixture's record.
const std::string kSender =
    ",\"computer\":\"PC-0815\",\"user\":\"CONTOSO\\\\alice\","
    "\"reportedAt\":\"2026-12-16T07:51:17Z\",\"tarnwickVersion\":\"" TARNWICK_VERSION_TEXT
    "\",\"schema\":1}\r\n";

// Runs the tool inside the test process on a fake installation. The reports go to a folder of
// their own, apart from the update folder, so a listing of `reports` shows nothing but records and
// whatever a run left beside them.
class StatusReportTest : public ::testing::Test, protected testing::FakeInstallation {
  protected:
    // The installation's settings point at the target folder and its u.ini. That file names s.exe,
    // which does not exist until a test writes it.
    StatusReportTest() {
        settings = {{L"Settings\\LocalUpdateURL", target.Path()},
                    {L"Settings\\UpdaterConfigFile", L"u.ini"}};
        target.Write(L"u.ini", "ServerFileName=\"s.exe\"\r\n");
    }

    // Both sinks start empty for each run, so they hold the text of the last call alone. A test
    // that compares two runs must copy output_.text() before the second one.
    int Run(std::vector<std::wstring> arguments) {
        output_ = StringSink();
        errors_ = StringSink();
        return RunCommandLineTool(arguments, MakeServices(), output_, errors_);
    }

    // The status fields of `status --json` as UTF-8, without the closing brace.
    std::string StatusFields(std::vector<std::wstring> arguments) {
        // The list was passed by value, so the caller's own arguments do not gain --json and can
        // be used again for the run with --report.
        arguments.push_back(L"--json");
        // A plain EXPECT, because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns a string.
        EXPECT_EQ(Run(arguments), kToolSucceeded);
        std::string json = utf8::Encode(output_.text()).value();
        // The output ends in "}", CR and LF. Without these three characters the object stays open,
        // and kSender, which begins with a comma and brings its own closing brace and line end,
        // completes it to the expected record.
        return json.substr(0, json.size() - 3);
    }

    std::wstring ReportOption() const { return L"--report=" + reports.Path(); }

    TempFolder reports;
    StringSink output_;
    StringSink errors_;
};

TEST_F(StatusReportTest, TheRecordHoldsEveryStatusFieldThenWhoReportedAndWhen) {
    // The expected fields come from a run of the tool itself rather than from a literal, so this
    // test checks that record and --json agree, not what each status field says.
    const std::string fields = StatusFields({L"status", L"A", L"B"});
    EXPECT_EQ(Run({L"status", L"A", L"B"}), kToolSucceeded);
    const std::wstring shown = output_.text();

    EXPECT_EQ(Run({L"status", L"A", L"B", ReportOption()}), kToolSucceeded) << errors_.text();
    EXPECT_EQ(output_.text(), shown) << "the status is shown as without --report";
    EXPECT_EQ(errors_.text(), L"");
    EXPECT_EQ(reports.Listing(), kRecordNameWide);
    // Comparing the whole text also fixes the order: the status fields first, the sender's fields
    // after them, and one line end at the close.
    EXPECT_EQ(reports.Read(kRecordNameWide), fields + kSender);

    // --verify and --config change the status, and so the record.
    target.Write(L"s.exe", "installer");
    // The published installer exists from here on, so --verify has a file to examine. Its content
    // is plain text and carries no signature, hence "unsigned" in the last check.
    const std::vector<std::wstring> verified = {L"status", L"A", L"B", L"--verify",
                                                L"--config=" + target.Path() + L"u.ini"};
    const std::string verifiedFields = StatusFields(verified);
    std::vector<std::wstring> call = verified;
    call.push_back(L"--json");
    call.push_back(ReportOption());
    EXPECT_EQ(Run(call), kToolSucceeded) << errors_.text();
    // Standard output gets back just the three characters that StatusFields cut off: the sender's
    // fields belong in the record and must not show up in the --json output.
    EXPECT_EQ(utf8::Encode(output_.text()).value(), verifiedFields + "}\r\n");
    EXPECT_EQ(reports.Read(kRecordNameWide), verifiedFields + kSender);
    // Without this check the two comparisons above would also hold if --verify had no effect,
    // since both sides would lack the field alike.
    EXPECT_NE(verifiedFields.find("\"publishedInstallerSignature\":\"unsigned\""),
              std::string::npos);
}

TEST_F(StatusReportTest, AnUninstalledApplicationIsReportedToo) {
    installed = std::nullopt;
    const std::string fields = StatusFields({L"status", L"A", L"B"});
    EXPECT_EQ(Run({L"status", L"A", L"B", ReportOption()}), kToolSucceeded) << errors_.text();
    EXPECT_EQ(output_.text(), L"Installiert:            nein\r\n");
    EXPECT_EQ(reports.Read(kRecordNameWide), fields + kSender);
    // rfind with position 0 can match at the start of the text only, so this tests for a prefix.
    // The same idiom is used for the messages below.
    EXPECT_EQ(fields.rfind("{\"installed\":false,", 0), 0u);
}

TEST_F(StatusReportTest, ANewerRecordReplacesOnlyThatPairsEarlierOne) {
    // Three neighbours: the pair's own record, the same user on another computer, and another user
    // on the same computer. Just the first may change.
    reports.Write(kRecordNameWide, "earlier record");
    reports.Write(L"alice@PC-4711.json", "alice elsewhere");
    reports.Write(L"bob@PC-0815.json", "bob here");
    // Moves the fake clock from 2026-12-16T07:51:17Z to the same time on the 17th, so that the new
    // record can be told from one written at the fixture's usual time.
    now += std::chrono::hours(24);
    EXPECT_EQ(Run({L"status", L"A", L"B", ReportOption()}), kToolSucceeded) << errors_.text();
    // The complete listing is compared, so a temporary file left behind would fail the test too.
    EXPECT_EQ(reports.Listing(), L"alice@PC-0815.json alice@PC-4711.json bob@PC-0815.json");
    EXPECT_NE(reports.Read(kRecordNameWide).find("\"reportedAt\":\"2026-12-17T07:51:17Z\""),
              std::string::npos);
    EXPECT_EQ(reports.Read(L"alice@PC-4711.json"), "alice elsewhere");
    EXPECT_EQ(reports.Read(L"bob@PC-0815.json"), "bob here");
}

// Whatever keeps the record from being written, the status is shown, standard error says
// why in German with the system's reason, and the run ends with 1.
TEST_F(StatusReportTest, ARecordThatCannotBeWrittenFailsTheRunAfterTheStatus) {
    EXPECT_EQ(Run({L"status", L"A", L"B"}), kToolSucceeded);
    const std::wstring shown = output_.text();
    const std::wstring record = reports.Path() + kRecordNameWide;
    const std::wstring notWritten =
        L"Der Bericht \"" + record + L"\" konnte nicht geschrieben werden: ";

    // A folder at the record's name.
    reports.MakeSubfolder(kRecordNameWide);
    EXPECT_EQ(Run({L"status", L"A", L"B", ReportOption()}), kToolFailed);
    EXPECT_EQ(output_.text(), shown);
    EXPECT_EQ(errors_.text(), notWritten +
                                  L"Keine gewöhnliche Datei (sondern ein Verzeichnis, ein "
                                  L"Gerät, eine Pipe oder eine Verknüpfung).\r\n");
    EXPECT_EQ(reports.Listing(), kRecordNameWide);
    // The name must be free again for the link below. This call removes a folder only if it is
    // empty and throws otherwise.
    std::filesystem::remove(reports.Native(kRecordNameWide));

    // A link at the record's name, to a file outside the folder (where the system lets a
    // test make one; the end-to-end tests make one under Wine).
    TempFolder elsewhere;
    elsewhere.Write(L"secret.txt", "not to be replaced");
    std::error_code noLink;
    // With an error code this call does not throw where links are forbidden, as on Windows without
    // the needed privilege; the link's checks are then skipped.
    std::filesystem::create_symlink(elsewhere.Native(L"secret.txt"),
                                    reports.Native(kRecordNameWide), noLink);
    if (!noLink) {
        EXPECT_EQ(Run({L"status", L"A", L"B", ReportOption()}), kToolFailed);
        EXPECT_EQ(output_.text(), shown);
        EXPECT_EQ(errors_.text().rfind(notWritten + L"Keine gewöhnliche Datei", 0), 0u)
            << ::testing::PrintToString(errors_.text());
        // The link must neither be followed nor be replaced by a regular file: it is still a link,
        // and the file it points to keeps its content.
        EXPECT_TRUE(std::filesystem::is_symlink(reports.Native(kRecordNameWide)));
        EXPECT_EQ(elsewhere.Read(L"secret.txt"), "not to be replaced");
        EXPECT_EQ(reports.Listing(), kRecordNameWide);
        // Removes the link itself, not the file it points to. The listing at the end of the test
        // expects an empty folder.
        std::filesystem::remove(reports.Native(kRecordNameWide));
    }

    // A report folder that is not there.
    const std::wstring missing = reports.Path() + L"fehlt\\";
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json", L"--report=" + missing}), kToolFailed);
    EXPECT_EQ(output_.text().rfind(L"{\"installed\":true,", 0), 0u);
    // Only the start is compared, because the reason after the colon is the system's own text.
    EXPECT_EQ(errors_.text().rfind(L"Der Bericht \"" + missing + kRecordNameWide +
                                       L"\" konnte nicht geschrieben werden: ",
                                   0),
              0u)
        << ::testing::PrintToString(errors_.text());
    // "fehlt\" makes the fixed part of this message six characters longer than notWritten. More
    // than ten extra characters therefore leave at least five for what follows the colon and
    // blank.
    EXPECT_GT(errors_.text().size(), notWritten.size() + 10) << "the system's reason follows";

    // Names that the system cannot tell.
    identity->failure = Error{win32_error::kAccessDenied, L"Zugriff verweigert"};
    // Without the names there is no file name either, so this message gives no path, unlike those
    // above.
    EXPECT_EQ(Run({L"status", L"A", L"B", ReportOption()}), kToolFailed);
    EXPECT_EQ(output_.text(), shown);
    EXPECT_EQ(errors_.text(),
              L"Der Name dieses Computers oder Benutzers lässt sich nicht ermitteln (Zugriff "
              L"verweigert); es wurde kein Bericht geschrieben.\r\n");

    // A logon name that makes no unambiguous file name.
    identity->failure.reset();
    // The message quotes "a@b" without the domain, so the domain is cut off before the name is
    // checked. With "@" allowed, a@b@PC-0815.json could mean user a on b@PC-0815 as well as user
    // a@b on PC-0815.
    identity->names.user = L"CONTOSO\\a@b";
    EXPECT_EQ(Run({L"status", L"A", L"B", ReportOption()}), kToolFailed);
    EXPECT_EQ(output_.text(), shown);
    EXPECT_EQ(errors_.text(),
              L"Der Anmeldename \"a@b\" kann nicht Teil des Dateinamens eines Berichts sein (er "
              L"ist leer oder zu lang, enthält \"@\" oder ein Zeichen, das Dateinamen nicht "
              L"enthalten dürfen, endet mit Punkt oder Leerzeichen oder ist ein Gerätename); es "
              L"wurde kein Bericht geschrieben.\r\n");
    EXPECT_EQ(reports.Listing(), L"") << "no record and no temporary file";
}

TEST_F(StatusReportTest, TheReportOptionBelongsToStatusAlone) {
    // The first three calls misuse the option with status: no value, a value of only a blank and
    // quotes, and the option given twice. The others add it to commands that do not take it.
    const std::vector<std::vector<std::wstring>> calls = {
        {L"status", L"A", L"B", L"--report="},
        {L"status", L"A", L"B", L"--report= \"\""},
        {L"status", L"A", L"B", ReportOption(), ReportOption()},
        {L"reset", L"A", L"B", L"u.ini", ReportOption()},
        {L"connect", L"A", L"B", L"u.ini", target.Path(), ReportOption()},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini", target.Path(), ReportOption()},
    };
    for (const auto& call : calls) {
        EXPECT_EQ(Run(call), kToolWrongUsage) << ::testing::PrintToString(call);
        EXPECT_NE(errors_.text().find(L"[--report=BERICHTSVERZEICHNIS]"), std::wstring::npos);
    }
    EXPECT_EQ(reports.Listing(), L"");
}

// A relative report folder is taken from the current folder, as other folders are.
TEST_F(StatusReportTest, ARelativeReportFolderIsResolvedAgainstTheCurrentFolder) {
    reports.MakeSubfolder(L"berichte");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(reports.Native());
    // The exit code is kept and checked after the current folder is restored. That folder belongs
    // to the whole process: later tests depend on it, and Windows does not delete a folder that is
    // some process's current one.
    const int exitCode = Run({L"status", L"A", L"B", L"--report=berichte"});
    std::filesystem::current_path(before);
    EXPECT_EQ(exitCode, kToolSucceeded) << errors_.text();
    EXPECT_TRUE(reports.Exists(L"berichte/alice@PC-0815.json"));
}

// Exactly one of fileName and refused is null in each case. An empty refused is not null: it means
// that the message quotes an empty name.
struct NameCase {
    const wchar_t* computer;
    const wchar_t* user;
    const wchar_t* fileName;  // null: refused
    const wchar_t* refused;   // the name the refusal quotes
};

TEST(RecordNameTest, OnlyNamesThatMakeAnUnambiguousFileNamePass) {
    // Alone, 250 characters are within the usual limit of 255 for a file name, but "@PC1.json"
    // adds 9 and makes 259.
    const std::wstring longName(250, L'x');
    // Dots and blanks pass inside a name but not at its end, and a device name is refused even
    // with an extension (con.x). The control character's literals are split because "\x01b" would
    // be read as the single character 0x1B; the message shows U+FFFD in its place.
    const NameCase cases[] = {
        {L"PC-0815", L"CONTOSO\\alice", L"alice@PC-0815.json", nullptr},
        {L"PC1", L"alice", L"alice@PC1.json", nullptr},
        {L"PC1", L"A\\B\\jürgen", L"jürgen@PC1.json", nullptr},
        {L"PC1", L"DOM\\a.b c", L"a.b c@PC1.json", nullptr},
        {L"PC1", L"DOM\\con.x", nullptr, L"con.x"},
        {L"P@C", L"DOM\\alice", nullptr, L"P@C"},
        {L"PC1", L"DOM\\a@b", nullptr, L"a@b"},
        {L"", L"DOM\\alice", nullptr, L""},
        {L"PC1", L"DOM\\", nullptr, L""},
        {L"PC1", L"DOM\\<script>alert(1)</script>", nullptr, L"<script>alert(1)</script>"},
        {L"PC1", L"DOM\\a:b", nullptr, L"a:b"},
        {L"PC1", L"DOM\\a/b", nullptr, L"a/b"},
        {L"PC1", L"DOM\\a|b", nullptr, L"a|b"},
        {L"PC1", L"DOM\\a*b", nullptr, L"a*b"},
        {L"PC1", L"DOM\\a?b", nullptr, L"a?b"},
        {L"PC1", L"DOM\\a\"b", nullptr, L"a\"b"},
        {L"PC1",
         L"DOM\\a\x01"
         L"b",
         nullptr,
         L"a\uFFFD"
         L"b"},
        {L"PC1", L"DOM\\john.", nullptr, L"john."},
        {L"PC1", L"DOM\\john ", nullptr, L"john "},
        {L"PC1", L"DOM\\..", nullptr, L".."},
        {L"CON", L"DOM\\alice", nullptr, L"CON"},
        {L"PC1", L"DOM\\nul", nullptr, L"nul"},
    };
    for (const NameCase& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(test.computer) + L" " + test.user));
        auto name = RecordFileName(WorkstationIdentity{test.computer, test.user});
        if (test.fileName != nullptr) {
            ASSERT_TRUE(name.ok()) << ::testing::PrintToString(name.error().description);
            EXPECT_EQ(name.value(), test.fileName);
            continue;
        }
        ASSERT_FALSE(name.ok()) << ::testing::PrintToString(name.value());
        // Tells which of the two names the message must blame. This works as long as no case has a
        // computer name equal to the logon name it expects to be refused.
        const bool computer = std::wstring(test.computer) == test.refused;
        EXPECT_EQ(name.error().description.rfind(
                      std::wstring(computer ? L"Der Computername \"" : L"Der Anmeldename \"") +
                          test.refused + L"\" kann nicht Teil",
                      0),
                  0u)
            << ::testing::PrintToString(name.error().description);
    }
    // Each part fits, but together they are longer than a file name may be.
    auto tooLong = RecordFileName(WorkstationIdentity{L"PC1", L"DOM\\" + longName});
    ASSERT_FALSE(tooLong.ok());
    // If only the total is too long, the logon name is the one that gets the blame.
    EXPECT_EQ(tooLong.error().description.rfind(L"Der Anmeldename \"" + longName + L"\"", 0), 0u);
    EXPECT_EQ(LogonName(L"CONTOSO\\alice"), L"alice");
    EXPECT_EQ(LogonName(L"alice"), L"alice");
}

TEST(RecordTimeTest, UtcToTheSecondWithZ) {
    using namespace std::chrono;
    // The first case is the clock's epoch. The second shows that fractions are cut off, not
    // rounded: 23:59:59.999 on a leap day must not become 1 March. The third needs leading zeros.
    const struct {
        system_clock::time_point time;
        const wchar_t* text;
    } cases[] = {
        {system_clock::time_point(), L"1970-01-01T00:00:00Z"},
        {sys_days(year{2000} / 2 / 29) + hours(23) + minutes(59) + seconds(59) + milliseconds(999),
         L"2000-02-29T23:59:59Z"},
        {sys_days(year{2026} / 12 / 16) + hours(7) + minutes(5) + seconds(3),
         L"2026-12-16T07:05:03Z"},
    };
    for (const auto& test : cases) EXPECT_EQ(UtcTimestamp(test.time), test.text);
}

// Fails every file operation of writing a record in turn: each failure is reported, the
// pair's earlier record stays as it was, no temporary file stays and no file stays open.
TEST(RecordWriteTest, EveryFailingStepLeavesTheEarlierRecord) {
    auto files = CreateSystemFileSystem();
    // Set by a first run without failures, which counts the file operations; the loop below then
    // makes one run for each of them.
    int operations = 0;
    {
        TempFolder folder;
        FaultyFileSystem counting(*files);
        // An empty Status means success, so false is the good result here.
        ASSERT_FALSE(WriteRecordFile(counting, folder.Path(), kRecordNameWide, "new record"));
        EXPECT_EQ(folder.Read(kRecordNameWide), "new record");
        operations = counting.Total();
    }
    // With a count of zero the loop would not run and the test would pass without checking
    // anything.
    ASSERT_GT(operations, 3);
    for (int failAt = 1; failAt <= operations; ++failAt) {
        SCOPED_TRACE(failAt);
        TempFolder folder;
        folder.Write(kRecordNameWide, "earlier record");
        FaultyFileSystem faulty(*files);
        faulty.FailNth(failAt);
        const Status failure = WriteRecordFile(faulty, folder.Path(), kRecordNameWide, "new");
        ASSERT_TRUE(failure.has_value());
        // The injected error's code must reach the caller unchanged, not be covered by a later
        // error from cleaning up.
        EXPECT_EQ(failure->code, win32_error::kWriteFault);
        EXPECT_EQ(folder.Listing(), kRecordNameWide);
        EXPECT_EQ(folder.Read(kRecordNameWide), "earlier record");
        EXPECT_EQ(faulty.OpenFiles(), 0);
    }
}

}  // namespace
}  // namespace tarnwick
