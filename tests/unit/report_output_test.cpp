// The overview as text, JSON and page, made from a fixed overview with a fixed local time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/utf8.h"
#include "report/overview_json.h"
#include "report/overview_page.h"
#include "report/overview_text.h"
#include "report/utc_time.h"

namespace tarnwick {
namespace {

constexpr std::int64_t kNow = 1797411600;  // 2026-12-16T09:00:00Z
// Ages in the sample are built from these, so that its order by age can be read off directly.
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

// Central European time in winter.
std::optional<CivilTime> WinterTime(std::int64_t moment) { return UtcCivilTime(moment + kHour); }

// Runs one of the writers and returns its whole output as a single string, however many pieces it
// arrives in. The lambda refers to the local text, so the BufferedText must not outlive this call.
template <typename Write>
std::wstring Written(Write write) {
    std::wstring text;
    BufferedText out([&text](std::wstring_view piece) { text += piece; });
    write(out);
    // Hands over what is still buffered; without it the end of the output could be missing from
    // the result.
    out.Flush();
    return text;
}

// Seven pairs, with at least one in each state. The counts are entered by hand and agree with the
// rows: five pairs in the first folder and two without a folder. Changing a row means changing the
// counts as well, because the writers take them as given.
Overview Sample() {
    Overview overview;
    overview.reportFolder = L"\\\\srv\\berichte\\";
    overview.rules = JudgingRules{kNow, 7};
    FolderCounts updates{L"\\\\srv\\updates\\", {}};
    // In the order of the states: current, pending, not connected, problem, silent.
    updates.counts = {2, 1, 0, 1, 1};
    FolderCounts none{std::nullopt, {}};
    none.counts = {0, 0, 1, 1, 0};
    overview.folders = {updates, none};
    // The number after the time is the index into folders, 0 or 1. The last row has no time, and
    // its final flag marks a file name that does not give a computer and user, which is why the
    // text shows the file instead.
    overview.pairs = {
        {L"anna@PC1.json", L"", kNow - kHour, 0, PairState::kCurrent, false},
        {L"bert@PC2.json", L"", kNow - 2 * kHour, 0, PairState::kCurrent, false},
        {L"cora@PC3.json", L"veröffentlichte Update-Datei noch nicht installiert", kNow - kDay, 0,
         PairState::kPending, false},
        {L"dora@PC4.json", L"Sperrdatei: <b>x</b>", kNow - 3 * kHour, 0, PairState::kProblem,
         false},
        {L"emil@PC5.json", L"letzte Meldung vor 9 Tagen", kNow - 9 * kDay, 0, PairState::kSilent,
         false},
        {L"fritz@PC6.json", L"Updates aus dem Internet", kNow, 1, PairState::kNotConnected, false},
        {L"kaputt.json", L"Dateiname hat nicht die Form <Benutzer>@<Computer>.json", std::nullopt,
         1, PairState::kProblem, true},
    };
    return overview;
}

TEST(ReportOutputTest, TextShowsCountsThenThePairsThatNeedAttentionOldestFirst) {
    const std::wstring text =
        Written([](BufferedText& out) { WriteOverviewText(Sample(), WinterTime, out); });
    // Compared as a whole, because the column widths follow the longest entry. Two of five pairs
    // are current, so the share is 40 %; the row without a folder has a dash. Current and
    // unconnected pairs are not listed. The row without a time comes first, then nine days, one
    // day and three hours. Times are an hour ahead of UTC, so 06:00 appears as 07:00.
    EXPECT_EQ(
        text,
        L"Berichte in \"\\\\srv\\berichte\\\": 7 Arbeitsplätze, ohne Meldung nach 7 Tagen\r\n"
        L"\r\n"
        L"Verzeichnis         aktuell  ausstehend  nicht angeschlossen  Problem  ohne Meldung  "
        L"Anteil aktuell\r\n"
        L"\\\\srv\\updates\\            2           1                    0        1           "
        L"  1            40 %\r\n"
        L"(kein Verzeichnis)        0           0                    1        1             0  "
        L"             –\r\n"
        L"\r\n"
        L"Computer  Benutzer  Zustand       Grund                                             "
        L"                             Letzte Meldung\r\n"
        L"                    Problem       Dateiname hat nicht die Form "
        L"<Benutzer>@<Computer>.json (Datei \"kaputt.json\")  unbekannt\r\n"
        L"PC5       emil      ohne Meldung  letzte Meldung vor 9 Tagen                        "
        L"                             07.12.2026 10:00\r\n"
        L"PC3       cora      ausstehend    veröffentlichte Update-Datei noch nicht installiert"
        L"                            15.12.2026 10:00\r\n"
        L"PC4       dora      Problem       Sperrdatei: <b>x</b>                              "
        L"                             16.12.2026 07:00\r\n");
}

TEST(ReportOutputTest, TextSaysSoWhenNoPairNeedsAttention) {
    Overview overview = Sample();
    // Two current pairs and the unconnected one remain. The folder table still shows its problems,
    // as its counts are not derived from the rows.
    std::erase_if(overview.pairs, [](const PairRow& row) { return NeedsAttention(row.state); });
    const std::wstring text =
        Written([&](BufferedText& out) { WriteOverviewText(overview, WinterTime, out); });
    EXPECT_TRUE(text.ends_with(L"\r\n\r\nKein Arbeitsplatz braucht Aufmerksamkeit.\r\n"));
}

TEST(ReportOutputTest, TextShowsNoControlOrDirectionCharacters) {
    // Escape, the two direction characters, the control character 0x85 and delete each become one
    // replacement character. What followed the escape stays as harmless letters, so a record
    // cannot colour or reorder the console output.
    EXPECT_EQ(ShownText(L"a\x1b[31m\u202Eb\u2066c\x85\x7f"),
              L"a\uFFFD[31m\uFFFDb\uFFFDc\uFFFD\uFFFD");
}

TEST(ReportOutputTest, JsonHoldsEveryPairAndTheCountsPerFolder) {
    const std::wstring text = Written([](BufferedText& out) { WriteOverviewJson(Sample(), out); });
    ASSERT_TRUE(text.ends_with(L"}\r\n"));
    // The ordered type keeps fields as they were written, so the dump() comparisons below check
    // their order too; the plain type would sort them by name. The parser expects UTF-8, hence the
    // encoding.
    const auto json = nlohmann::ordered_json::parse(*utf8::Encode(text));
    EXPECT_EQ(json["reportFolder"], "\\\\srv\\berichte\\");
    EXPECT_EQ(json["staleAfterDays"], 7);
    EXPECT_EQ(json["madeAt"], "2026-12-16T09:00:00Z");
    ASSERT_EQ(json["folders"].size(), 2u);
    EXPECT_EQ(json["folders"][0]["folder"], "\\\\srv\\updates\\");
    EXPECT_EQ(
        json["folders"][0]["counts"].dump(),
        R"({"aktuell":2,"ausstehend":1,"nicht angeschlossen":0,"Problem":1,"ohne Meldung":1})");
    // Null rather than the words the text uses, so that a program need not know the German label.
    EXPECT_TRUE(json["folders"][1]["folder"].is_null());
    // Every pair is listed, unlike in the text, which leaves out those that need no attention.
    ASSERT_EQ(json["pairs"].size(), 7u);
    // By computer and user: the file without a pair's name first.
    EXPECT_EQ(json["pairs"][0].dump(),
              R"({"computer":"","user":"","file":"kaputt.json","state":"Problem","reason":)"
              R"("Dateiname hat nicht die Form <Benutzer>@<Computer>.json","reportedAt":null})");
    // Times stay in UTC here: the JSON writer is given no function for local time.
    EXPECT_EQ(json["pairs"][1].dump(),
              R"({"computer":"PC1","user":"anna","file":"anna@PC1.json","state":"aktuell",)"
              R"("reason":"","reportedAt":"2026-12-16T08:00:00Z"})");
}

TEST(ReportOutputTest, JsonOfNoPairsIsStillOneObject) {
    // With no folders and no pairs both lists must still be opened and closed, without a stray
    // comma.
    Overview overview;
    overview.reportFolder = L"C:\\Berichte\\";
    overview.rules = JudgingRules{kNow, 3};
    const std::wstring text = Written([&](BufferedText& out) { WriteOverviewJson(overview, out); });
    EXPECT_EQ(text,
              L"{\"reportFolder\":\"C:\\\\Berichte\\\\\",\"staleAfterDays\":3,\"madeAt\":"
              L"\"2026-12-16T09:00:00Z\",\"folders\":[],\"pairs\":[]}\r\n");
}

TEST(ReportOutputTest, PageEscapesEveryTextAndCarriesNoScript) {
    Overview overview = Sample();
    overview.folders[0].folder = L"\\\\srv\\<script>alert(1)</script>\\";
    // An additional row with each character that HTML needs escaped, plus a direction and a
    // control character. The folder counts are left as they are, so the count checked below is
    // still 1.
    overview.pairs.push_back({L"\u202E'x\"&<y>@PC9.json", L"\"quoted\" & 'single' \x07",
                              kNow - kHour, 0, PairState::kProblem, false});
    const std::wstring page =
        Written([&](BufferedText& out) { WriteOverviewPage(overview, WinterTime, out); });
    EXPECT_TRUE(page.starts_with(L"<!DOCTYPE html>\n<html lang=\"de\">"));
    // Looks for the opening of a tag, so the same word in escaped form does not disturb it.
    EXPECT_EQ(page.find(L"<script"), std::wstring::npos);
    EXPECT_EQ(page.find(L"<b>"), std::wstring::npos);
    // The bdi element isolates the direction of a text, so that right-to-left content cannot
    // rearrange what stands beside it.
    EXPECT_NE(page.find(L"<bdi>\\\\srv\\&lt;script&gt;alert(1)&lt;/script&gt;\\</bdi>"),
              std::wstring::npos);
    EXPECT_NE(page.find(L"<bdi>Sperrdatei: &lt;b&gt;x&lt;/b&gt;</bdi>"), std::wstring::npos);
    EXPECT_NE(page.find(L"<bdi>\uFFFD&#39;x&quot;&amp;&lt;y&gt;</bdi>"), std::wstring::npos);
    EXPECT_NE(page.find(L"<bdi>&quot;quoted&quot; &amp; &#39;single&#39; \uFFFD</bdi>"),
              std::wstring::npos);
    // The policy forbids loading anything and permits only inline styles, which the bars need for
    // their widths.
    EXPECT_NE(page.find(L"Content-Security-Policy\" content=\"default-src 'none'; "
                        L"style-src 'unsafe-inline'\""),
              std::wstring::npos);
    for (const wchar_t* loading : {L"src=", L"href=", L"url(", L"@import"}) {
        EXPECT_EQ(page.find(loading), std::wstring::npos) << "nothing loaded from elsewhere";
    }
    EXPECT_NE(page.find(L"<td class=\"count\" data-state=\"Problem\">1</td>"), std::wstring::npos);
    // Two of five. The number needs a decimal point even on a German page, since CSS would discard
    // a width written with a comma.
    EXPECT_NE(page.find(L"style=\"width:40.00%\""), std::wstring::npos);
}

}  // namespace
}  // namespace tarnwick
