// `TarnwickCmd report` under Wine on records placed in a report folder: the text, the JSON
// and the page, a report folder that is missing, and one on a share that users may only read.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "e2e/shares.h"
#include "e2e/tool_scenario.h"
#include "e2e/unix_side.h"
#include "support/record_builder.h"

namespace tarnwick::e2e {
namespace {

using testing::RecordBuilder;
using testing::TempFolder;

// A moment `hoursAgo` hours before now, as a record writes it.
std::string HoursAgo(int hoursAgo) {
    const auto moment = std::chrono::system_clock::now() - std::chrono::hours(hoursAgo);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_s(&utc, &time);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The words of the line of `text` that begins with `start`.
std::vector<std::string> Words(const std::string& text, const std::string& start) {
    const std::size_t begin = text.find("\r\n" + start);
    if (begin == std::string::npos) return {};
    const std::string line = text.substr(begin + 2, text.find("\r\n", begin + 2) - begin - 2);
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t end = line.find(' ', at);
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

class ReportE2eTest : public ToolScenario {
  protected:
    ToolRun Report(const std::wstring& folder, const std::vector<std::wstring>& options = {}) {
        std::vector<std::wstring> arguments{L"report", folder};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return Tool(arguments);
    }

    // One pair in each state, and one record that cannot be read.
    static void PlaceRecords(const TempFolder& folder) {
        folder.Write(L"anna@PC1.json", RecordBuilder("PC1", "FIRMA\\anna", HoursAgo(1)).Json());
        folder.Write(L"bert@PC2.json", RecordBuilder("PC2", "FIRMA\\bert", HoursAgo(30))
                                           .Set("installerCurrent", "false")
                                           .Json());
        folder.Write(
            L"cora@PC3.json",
            RecordBuilder("PC3", "FIRMA\\cora", HoursAgo(2)).Set("localUpdateURL", R"("")").Json());
        folder.Write(
            L"dora@PC4.json",
            RecordBuilder("PC4", "FIRMA\\dora", HoursAgo(3)).Set("configCurrent", "false").Json());
        folder.Write(L"emil@PC5.json",
                     RecordBuilder("PC5", "FIRMA\\emil", HoursAgo(24 * 9)).Json());
        folder.Write(L"fritz@PC6.json", "{\"installed\":");
        folder.Write(L"~tarnwick0badf00d.tmp", "{\"installed\":");
        folder.Write(L"liesmich.txt", "Hallo");
        folder.MakeSubfolder(L"dir@PC7.json");
    }
};

TEST_F(ReportE2eTest, TextJsonAndPageOfTheRecordsInAFolder) {
    PlaceRecords(target_);
    const ToolRun text = Report(target_.Path());
    ASSERT_EQ(text.exitCode, 0) << text.errors;
    EXPECT_TRUE(text.errors.empty()) << text.errors;
    EXPECT_EQ(text.output.rfind(Utf8(L"Berichte in \"" + target_.Path() +
                                     L"\": 6 Arbeitsplätze, ohne Meldung nach 7 Tagen\r\n"),
                                0),
              0u)
        << text.output;
    EXPECT_EQ(Words(text.output, "\\\\srv\\updates\\ "),
              (std::vector<std::string>{"\\\\srv\\updates\\", "1", "1", "0", "1", "1", "25", "%"}))
        << text.output;
    EXPECT_EQ(Words(text.output, "(kein Verzeichnis) "),
              (std::vector<std::string>{"(kein", "Verzeichnis)", "0", "0", "1", "1", "0",
                                        "\xE2\x80\x93"}))
        << text.output;
    // Oldest first: the unreadable record, then the silent pair, the pending one, the problem.
    const std::size_t unreadable = text.output.find("fritz@PC6.json");
    const std::size_t silent = text.output.find(Utf8(L"PC5       emil      ohne Meldung"));
    const std::size_t pending = text.output.find(Utf8(L"PC2       bert      ausstehend"));
    const std::size_t problem = text.output.find(Utf8(L"PC4       dora      Problem"));
    ASSERT_NE(problem, std::string::npos) << text.output;
    EXPECT_LT(unreadable, silent);
    EXPECT_LT(silent, pending);
    EXPECT_LT(pending, problem);
    EXPECT_EQ(text.output.find("PC1 "), std::string::npos) << "current pairs are not listed";

    const ToolRun json = Report(target_.Path(), {L"--json", L"--stale-after=8"});
    ASSERT_EQ(json.exitCode, 0) << json.errors;
    const auto overview = nlohmann::json::parse(json.output);
    EXPECT_EQ(overview["staleAfterDays"], 8);
    ASSERT_EQ(overview["pairs"].size(), 6u);
    EXPECT_EQ(overview["pairs"][0]["file"], "anna@PC1.json");
    EXPECT_EQ(overview["pairs"][0]["state"], "aktuell");
    EXPECT_EQ(overview["pairs"][4]["state"], "ohne Meldung");
    EXPECT_EQ(overview["pairs"][5]["state"], "Problem");
    EXPECT_TRUE(overview["pairs"][5]["reportedAt"].is_null());

    TempFolder pages;
    const std::wstring page = pages.Path() + L"Übersicht.html";
    const ToolRun html = Report(target_.Path(), {L"--html=" + page});
    ASSERT_EQ(html.exitCode, 0) << html.errors;
    EXPECT_NE(html.output.find(Utf8(L"Die Übersicht wurde in \"" + page + L"\" geschrieben.")),
              std::string::npos);
    const std::string written = pages.Read(L"Übersicht.html");
    EXPECT_EQ(written.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(written.find("<td class=\"count\" data-state=\"ausstehend\">1</td>"),
              std::string::npos);
    EXPECT_EQ(pages.Listing(), L"Übersicht.html");
}

// Links at record names, made from the Linux side: one to a record in the folder, one to a
// record outside it whose computer and user match the link's name. Neither is read through,
// so that a user of the drop box cannot have another file judged as a record.
TEST_F(ReportE2eTest, LinksAtRecordNamesAreNotRead) {
    target_.Write(L"anna@PC1.json", RecordBuilder("PC1", "FIRMA\\anna", HoursAgo(1)).Json());
    TempFolder outside;
    outside.Write(L"bert@PC2.json", RecordBuilder("PC2", "FIRMA\\bert", HoursAgo(1)).Json());
    // The links go again, from the Linux side, while what they lead to is still there: the
    // folders' clean-up stalls on a link that leads nowhere.
    struct Links {
        std::vector<std::wstring> paths;
        ~Links() {
            for (const std::wstring& path : paths) {
                RunUnix(L"\\bin\\rm", {L"-f", UnixPath(path)}, [&] {
                    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
                });
            }
        }
    } links{{target_.Path() + L"cora@PC3.json", target_.Path() + L"bert@PC2.json"}};
    ASSERT_TRUE(UnixLink(target_.Path() + L"anna@PC1.json", links.paths[0]));
    ASSERT_TRUE(UnixLink(outside.Path() + L"bert@PC2.json", links.paths[1]));

    const ToolRun json = Report(target_.Path(), {L"--json"});
    ASSERT_EQ(json.exitCode, 0) << json.errors;
    const auto overview = nlohmann::json::parse(json.output);
    ASSERT_EQ(overview["pairs"].size(), 1u) << json.output;
    EXPECT_EQ(overview["pairs"][0]["file"], "anna@PC1.json");
    EXPECT_EQ(overview["pairs"][0]["state"], "aktuell");
}

TEST_F(ReportE2eTest, AMissingReportFolderFailsWithOne) {
    const std::wstring missing = target_.Path() + L"fehlt\\";
    const ToolRun run = Report(missing);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors,
              Utf8(L"Das Berichtsverzeichnis \"" + missing + L"\" kann nicht gelesen werden: " +
                   Reason(ERROR_FILE_NOT_FOUND) + L".\r\n"));
    EXPECT_TRUE(run.output.empty());
    EXPECT_EQ(Report(L"").exitCode, 2);
}

// Administrators read the drop box; the overview of a share that they may only read is made,
// and a page that cannot be written there leaves the earlier page and no temporary file.
TEST_F(ReportE2eTest, AReadOnlyShareIsReadAndItsPageNotWritten) {
    const auto share = Share(kLanShare);
    if (!share) GTEST_SKIP() << "no \\\\lanserver\\updates (scripts/test-shares.sh)";
    TempFolder reports(*share);
    PlaceRecords(reports);
    reports.Write(L"uebersicht.html", "earlier");
    ReadOnlyLanShare readOnly;
    if (!readOnly.Active()) GTEST_SKIP() << kNoReadOnlyShare;
    const ToolRun text = Report(reports.Path());
    ASSERT_EQ(text.exitCode, 0) << text.errors;
    EXPECT_NE(text.output.find(": 6 Arbeitspl"), std::string::npos) << text.output;
    const ToolRun html = Report(reports.Path(), {L"--html=" + reports.Path() + L"uebersicht.html"});
    EXPECT_EQ(html.exitCode, 1);
    EXPECT_EQ(html.errors.rfind(Utf8(L"Die Seite \"" + reports.Path() +
                                     L"uebersicht.html\" kann nicht geschrieben werden: "),
                                0),
              0u)
        << html.errors;
    EXPECT_EQ(reports.Read(L"uebersicht.html"), "earlier");
    EXPECT_EQ(reports.Listing(),
              L"anna@PC1.json bert@PC2.json cora@PC3.json dir@PC7.json "
              L"dora@PC4.json emil@PC5.json fritz@PC6.json liesmich.txt "
              L"uebersicht.html ~tarnwick0badf00d.tmp");
}

}  // namespace
}  // namespace tarnwick::e2e
