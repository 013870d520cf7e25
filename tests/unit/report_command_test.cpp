// `TarnwickCmd report` through the command line: its calls, exit codes, output and page.
#include <gtest/gtest.h>

#include <filesystem>

#include "cmd/command_line_tool.h"
#include "report/utc_time.h"
#include "support/fake_installation.h"
#include "support/faulty_file_system.h"
#include "support/record_builder.h"
#include "support/string_sink.h"

namespace tarnwick {
namespace {

using testing::FaultyFileSystem;
using testing::Operation;
using testing::RecordBuilder;
using testing::StringSink;
using testing::TempFolder;

// Each run takes this moment as now, which makes the fixture's two records one and two hours old,
// well within the default limit of seven days.
constexpr std::int64_t kNow = 1797411600;  // 2026-12-16T09:00:00Z

// The base supplies the fake file system, the installation state, the log and MakeServices().
// Protected inheritance is enough, because TEST_F derives each test from this class.
class ReportCommandTest : public ::testing::Test, protected testing::FakeInstallation {
  protected:
    // One record without fault and one whose configuration file is not current, so an overview has
    // a pair in order and a pair with a problem. Neither sets a published folder, so both carry
    // the builder's own.
    ReportCommandTest() {
        reports.Write(L"anna@PC1.json",
                      RecordBuilder("PC1", "D\\anna", "2026-12-16T08:00:00Z").Json());
        reports.Write(L"bert@PC2.json", RecordBuilder("PC2", "D\\bert", "2026-12-16T07:00:00Z")
                                            .Set("configCurrent", "false")
                                            .Json());
    }

    int Run(std::vector<std::wstring> arguments) { return Run(*files, std::move(arguments)); }
    // Takes the file system as a parameter so that a test can put a failing one in between; the
    // other overload passes the plain one. The arguments start with the command, without a program
    // name.
    int Run(FileSystem& through, std::vector<std::wstring> arguments) {
        // Fresh sinks for each run: a test that runs the tool twice then checks only the latest
        // output.
        output_ = StringSink();
        errors_ = StringSink();
        Services services = MakeServices(through);
        services.utcClock = [] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(kNow));
        };
        // Local time is set equal to UTC, so expected times such as 07:00 hold in whatever time
        // zone the machine is in.
        services.localTime = [](std::int64_t moment) { return UtcCivilTime(moment); };
        return RunCommandLineTool(arguments, services, output_, errors_);
    }

    // Path() ends in a backslash, which is why tests append file names to it directly.
    TempFolder reports;
    StringSink output_;
    StringSink errors_;
};

TEST_F(ReportCommandTest, WrongCallsShowTheUsage) {
    // Each call breaks one rule: no folder or two, a day count of 0, 3651, -1 or nothing, an
    // option given twice, an unknown option, or an empty value. A page name of just quotes around
    // a space counts as empty too.
    const std::vector<std::vector<std::wstring>> calls = {
        {L"report"},
        {L"report", reports.Path(), reports.Path()},
        {L"report", reports.Path(), L"--stale-after=0"},
        {L"report", reports.Path(), L"--stale-after=3651"},
        {L"report", reports.Path(), L"--stale-after=-1"},
        {L"report", reports.Path(), L"--stale-after="},
        {L"report", reports.Path(), L"--json", L"--json"},
        {L"report", reports.Path(), L"--html="},
        {L"report", reports.Path(), L"--html=\" \""},
        {L"report", reports.Path(), L"--folder="},
        {L"report", reports.Path(), L"--verify"},
        {L"report", reports.Path(), L"--folder=a", L"--folder=b"},
    };
    for (const auto& call : calls) {
        EXPECT_EQ(Run(call), kToolWrongUsage) << call.size();
        // The usage belongs on the error output, so that a script reading the standard output
        // receives nothing it could mistake for a report.
        EXPECT_TRUE(errors_.text().starts_with(L"Richtet den lokalen")) << call.size();
        EXPECT_TRUE(output_.text().empty());
    }
    // A folder argument that is there but blank gives the same exit code, with a message that
    // names the empty argument ahead of anything else.
    EXPECT_EQ(Run({L"report", L" \"\" "}), kToolWrongUsage);
    EXPECT_TRUE(errors_.text().starts_with(L"Das Verzeichnis fehlt: <Verzeichnis> ist leer."));
}

TEST_F(ReportCommandTest, TheOverviewNeedsNoInstallation) {
    // Reading reports must work on a machine that does not have the application, such as an
    // administrator's.
    installed = std::nullopt;
    EXPECT_EQ(Run({L"report", reports.Path()}), kToolSucceeded) << errors_.text();
    EXPECT_TRUE(output_.text().starts_with(L"Berichte in \"" + reports.Path() +
                                           L"\": 2 Arbeitsplätze, ohne Meldung nach 7 Tagen"));
    EXPECT_NE(output_.text().find(L"PC2       bert      Problem  Konfigurationsdatei nicht aktuell"
                                  L"  16.12.2026 07:00\r\n"),
              std::wstring::npos)
        << output_.text();
    EXPECT_TRUE(errors_.text().empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(ReportCommandTest, AFolderThatCannotBeReadFailsWithOne) {
    // A subfolder that was never created. The expected message uses DescribeSystemError() as well,
    // so the test does not depend on how the system words the error.
    const std::wstring missing = reports.Path() + L"fehlt\\";
    EXPECT_EQ(Run({L"report", missing}), kToolFailed);
    EXPECT_EQ(errors_.text(), L"Das Berichtsverzeichnis \"" + missing +
                                  L"\" kann nicht gelesen werden: " +
                                  DescribeSystemError(win32_error::kFileNotFound) + L".\r\n");
    EXPECT_TRUE(output_.text().empty());
}

TEST_F(ReportCommandTest, StaleAfterAndJson) {
    EXPECT_EQ(Run({L"report", reports.Path(), L"--json", L"--stale-after=1"}), kToolSucceeded);
    EXPECT_NE(output_.text().find(L"\"staleAfterDays\":1"), std::wstring::npos);
    EXPECT_TRUE(output_.text().starts_with(L"{")) << output_.text();
    // Two hours old: not stale after a day.
    EXPECT_NE(output_.text().find(L"\"state\":\"Problem\""), std::wstring::npos);
}

TEST_F(ReportCommandTest, FolderKeepsOnlyThatPublishedFolder) {
    // Given in capitals and without the final backslash, the folder still matches the one in the
    // records. The expected text is escaped twice, once for JSON and once for C++, so eight
    // backslashes stand for two.
    EXPECT_EQ(Run({L"report", reports.Path(), L"--json", L"--folder=\\\\SRV\\Updates"}),
              kToolSucceeded)
        << errors_.text();
    EXPECT_NE(output_.text().find(L"\"folders\":[{\"folder\":\"\\\\\\\\srv\\\\updates\\\\\""),
              std::wstring::npos)
        << output_.text();
    // A folder that no record names is not an error: the run succeeds with an empty list.
    EXPECT_EQ(Run({L"report", reports.Path(), L"--json", L"--folder=\\\\srv\\anders"}),
              kToolSucceeded);
    EXPECT_NE(output_.text().find(L"\"pairs\":[]"), std::wstring::npos) << output_.text();
}

TEST_F(ReportCommandTest, ThePageIsWrittenWholeBesideTheText) {
    // A folder apart from the reports, so that its listing shows exactly what writing the page
    // leaves behind.
    TempFolder pages;
    const std::wstring page = pages.Path() + L"uebersicht.html";
    EXPECT_EQ(Run({L"report", reports.Path(), L"--html=" + page}), kToolSucceeded)
        << errors_.text();
    EXPECT_TRUE(
        output_.text().ends_with(L"Die Übersicht wurde in \"" + page + L"\" geschrieben.\r\n"));
    const std::string html = pages.Read(L"uebersicht.html");
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    // The closing tag shows that the page was written to its end; a page cut short would still
    // pass the check of its beginning.
    EXPECT_TRUE(html.ends_with("</html>\n"));
    EXPECT_EQ(pages.Listing(), L"uebersicht.html");
    // Written again, over the earlier page; with --json the standard output is JSON alone.
    EXPECT_EQ(Run({L"report", reports.Path(), L"--json", L"--html=" + page}), kToolSucceeded);
    // The sentence about the written page is left out here, since it would make the output invalid
    // JSON.
    EXPECT_TRUE(output_.text().ends_with(L"]}\r\n"));
    EXPECT_EQ(pages.Listing(), L"uebersicht.html");
}

TEST_F(ReportCommandTest, APageThatCannotBeWrittenLeavesTheEarlierOneAndNoTemporaryFile) {
    TempFolder pages;
    pages.Write(L"uebersicht.html", "earlier");
    const std::wstring page = pages.Path() + L"uebersicht.html";
    FaultyFileSystem faulty(*files);
    // The first write fails as if the disk were full. Reading the reports goes through the same
    // object but is not counted as a write.
    faulty.FailAt(Operation::kWrite, 1, win32_error::kDiskFull);
    EXPECT_EQ(Run(faulty, {L"report", reports.Path(), L"--html=" + page}), kToolFailed);
    EXPECT_EQ(errors_.text(), L"Die Seite \"" + page + L"\" kann nicht geschrieben werden: " +
                                  DescribeSystemError(win32_error::kDiskFull) + L".\r\n");
    // The overview itself is still printed, so the failure costs only the page.
    EXPECT_TRUE(output_.text().starts_with(L"Berichte in"));
    // The old content survives only if the new page is not written straight over the old file.
    EXPECT_EQ(pages.Read(L"uebersicht.html"), "earlier");
    EXPECT_EQ(pages.Listing(), L"uebersicht.html");
}

TEST_F(ReportCommandTest, APageNameThatIsAFolderIsRefused) {
    TempFolder pages;
    // A folder holds the name the page should get. It must be neither removed nor filled, which
    // the checks at the end confirm.
    pages.MakeSubfolder(L"uebersicht.html");
    const std::wstring page = pages.Path() + L"uebersicht.html";
    EXPECT_EQ(Run({L"report", reports.Path(), L"--html=" + page}), kToolFailed);
    EXPECT_EQ(
        errors_.text(),
        L"Die Seite \"" + page +
            L"\" kann nicht geschrieben werden: \"uebersicht.html\" im Verzeichnis ist "
            L"keine gewöhnliche Datei, sondern ein Verzeichnis, ein Gerät oder eine Pipe.\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(pages.Native(L"uebersicht.html")));
    EXPECT_EQ(pages.Listing(), L"uebersicht.html");
}

TEST_F(ReportCommandTest, APageNameThatIsNoFileNameIsRefused) {
    TempFolder pages;
    // NUL is a device name in Windows. Writing to it would appear to succeed while the page
    // vanished, so the name has to be refused beforehand.
    const std::wstring page = pages.Path() + L"NUL";
    EXPECT_EQ(Run({L"report", reports.Path(), L"--html=" + page}), kToolFailed);
    EXPECT_EQ(errors_.text(), L"Die Seite \"" + page +
                                  L"\" kann nicht geschrieben werden: Der Name der Seite ist kein "
                                  L"gültiger Dateiname (\"NUL\").\r\n");
    EXPECT_TRUE(pages.Listing().empty());
}

TEST_F(ReportCommandTest, AReadOnlyPageIsNotReplaced) {
    TempFolder pages;
    pages.Write(L"uebersicht.html", "earlier");
    // The read-only attribute must protect the page even though the new content could be written
    // under another name first.
    pages.SetReadOnly(L"uebersicht.html", true);
    EXPECT_EQ(Run({L"report", reports.Path(), L"--html=" + pages.Path() + L"uebersicht.html"}),
              kToolFailed);
    EXPECT_NE(errors_.text().find(DescribeSystemError(win32_error::kAccessDenied)),
              std::wstring::npos);
    EXPECT_EQ(pages.Read(L"uebersicht.html"), "earlier");
    EXPECT_EQ(pages.Listing(), L"uebersicht.html");
}

}  // namespace
}  // namespace tarnwick
