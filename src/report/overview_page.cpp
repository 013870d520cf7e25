/*
 * Writes the overview as an HTML page, one section per folder. WriteOverviewPage sorts the pairs
 * needing attention by folder and then walks folders and pairs in step, with WritePairs advancing
 * a shared position. Texts from records and folder names pass through Isolated, and so through
 * EscapedHtml, before they reach the markup.
 */
#include "report/overview_page.h"

#include <algorithm>
#include <cstdio>

#include "report/report_texts.h"

namespace tarnwick {
namespace {

// Colours of the Okabe-Ito palette, which readers with any form of colour blindness tell
// apart, each with a pattern of its own so that the states differ in greyscale and in print,
// and a label in the bar and beside it.
constexpr wchar_t kStyle[] =
    LR"css(
*{-webkit-print-color-adjust:exact;print-color-adjust:exact;box-sizing:border-box}
body{font-family:"Segoe UI",Arial,sans-serif;margin:2em;color:#000;background:#fff}
h1{font-size:1.5em}
h2{font-size:1.2em;margin-top:1.5em;word-break:break-all}
p.made{color:#333}
.bar{display:flex;width:100%;height:2.2em;border:1px solid #000;margin:.5em 0}
.segment{overflow:hidden;white-space:nowrap;text-overflow:ellipsis;padding:0 .3em;line-height:2.2em;color:#000;font-weight:bold;border-right:1px solid #000}
.segment span{background:#fff;padding:0 .2em}
.swatch{display:inline-block;width:2.5em;height:1.2em;border:1px solid #000;vertical-align:middle;margin-right:.5em}
.state-aktuell{background:#009E73}
.state-ausstehend{background:repeating-linear-gradient(45deg,#E69F00 0 6px,#fff 6px 9px)}
.state-nicht-angeschlossen{background:radial-gradient(#777 25%,#ddd 30%) 0 0/8px 8px}
.state-Problem{background:repeating-linear-gradient(45deg,#D55E00 0 3px,#fff 3px 6px),#D55E00;background-blend-mode:multiply}
.state-ohne-Meldung{background:repeating-linear-gradient(0deg,#0072B2 0 4px,#fff 4px 8px)}
table{border-collapse:collapse;margin:.5em 0}
th,td{border:1px solid #888;padding:.2em .6em;text-align:left;vertical-align:top}
td.count,td.share{text-align:right}
table.pairs td{word-break:break-word}
table.pairs td:nth-child(3),table.pairs td:nth-child(5){white-space:nowrap}
section{break-inside:avoid-page}
@media print{body{margin:0}a{color:#000}}
)css";

constexpr wchar_t kLineEnd[] = L"\n";

// The class of a state: its German name with blanks as hyphens.
std::wstring StateClass(PairState state) {
    // The result has to match the class selectors in kStyle, including case: "ohne Meldung" gives
    // "state-ohne-Meldung". A renamed state needs its rule there renamed as well, or its segment
    // and swatch lose their colour.
    std::wstring name = StateName(state);
    for (wchar_t& character : name) {
        if (character == L' ') character = L'-';
    }
    return L"state-" + name;
}

// A text from outside: escaped, in an element of its own that keeps its writing direction to
// itself.
std::wstring Isolated(const std::wstring& text) { return L"<bdi>" + EscapedHtml(text) + L"</bdi>"; }

// The share of `count` in `total` as a CSS width, to a hundredth of a percent.
std::wstring Width(std::size_t count, std::size_t total) {
    // `total` must not be zero. For 1 of 3 this is 10000 / 3 = 3333, written as "33.33%". Rounding
    // down keeps the widths of a bar from adding up to more than 100 %, and whole numbers keep the
    // decimal point a point in any locale, as CSS demands.
    const std::size_t hundredths = count * 10000 / total;
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%zu.%02zu%%", hundredths / 100, hundredths % 100);
    return text;
}

// Each segment's label begins with its count, so that a segment too narrow for its label
// still shows the count before the ellipsis.
void WriteBar(const FolderCounts& folder, BufferedText& out) {
    const std::size_t total = folder.Total();
    out << L"<div class=\"bar\">";
    for (const PairState state : kAllStates) {
        const std::size_t count = folder.counts[IndexOf(state)];
        // Leaves out empty segments, which would still show their padding and border. It also
        // protects Width from dividing by zero: in a folder without pairs every count is zero, so
        // the bar stays empty.
        if (count == 0) continue;
        out << L"<div class=\"segment " << StateClass(state) << L"\" style=\"width:"
            << Width(count, total) << L"\" title=\"" << StateName(state) << L": "
            << std::to_wstring(count) << L"\"><span>" << std::to_wstring(count) << L" "
            << StateName(state) << L"</span></div>";
    }
    out << L"</div>" << kLineEnd;
}

void WriteCounts(const FolderCounts& folder, BufferedText& out) {
    out << L"<table class=\"counts\"><thead><tr><th>" << texts::kStateColumn << L"</th><th>"
        << texts::kPageCount << L"</th></tr></thead><tbody>" << kLineEnd;
    // Unlike the bar, the table lists states with a count of zero, so it also serves as the legend
    // for the colours and patterns.
    for (const PairState state : kAllStates) {
        out << L"<tr><td><span class=\"swatch " << StateClass(state) << L"\"></span>"
            << StateName(state) << L"</td><td class=\"count\" data-state=\"" << StateName(state)
            << L"\">" << std::to_wstring(folder.counts[IndexOf(state)]) << L"</td></tr>"
            << kLineEnd;
    }
    out << L"<tr><td>" << texts::kShareColumn << L"</td><td class=\"share\">"
        << CurrentShare(folder) << L"</td></tr></tbody></table>" << kLineEnd;
}

// The pairs of one folder, from a list ordered by folder: `next` moves past them.
void WritePairs(const std::vector<const PairRow*>& attention, std::size_t& next,
                std::uint32_t folder, const LocalClock& local, BufferedText& out) {
    out << L"<h3>" << texts::kPageAttention << L"</h3>" << kLineEnd;
    bool any = false;
    // Relies on the list being sorted by folder and on calls for ascending folder indices without
    // a gap; a skipped folder would leave `next` standing at its pairs, and all later folders
    // would appear to have none. With pairs in folders 0, 0 and 2, the call for 0 moves `next` to
    // 2, the call for 1 takes nothing and the call for 2 takes the last.
    for (; next < attention.size() && attention[next]->folder == folder; ++next) {
        const PairRow* row = attention[next];
        // The table is opened by the first pair, so a folder without any gets the kAllWell
        // sentence instead of an empty table; `any` also decides below whether there is a table to
        // close.
        if (!any) {
            out << L"<table class=\"pairs\"><thead><tr><th>" << texts::kComputerColumn
                << L"</th><th>" << texts::kUserColumn << L"</th><th>" << texts::kStateColumn
                << L"</th><th>" << texts::kReasonColumn << L"</th><th>" << texts::kLastReportColumn
                << L"</th></tr></thead><tbody>" << kLineEnd;
            any = true;
        }
        // Reason and file name are isolated separately, so that neither can change the direction
        // of the other or of the words between them.
        std::wstring reason = Isolated(row->reason);
        if (row->aboutRecord) {
            reason += texts::kInFileBefore + Isolated(row->file) + texts::kInFileAfter;
        }
        out << L"<tr class=\"pair\"><td>" << Isolated(row->Computer()) << L"</td><td>"
            << Isolated(row->User()) << L"</td><td><span class=\"swatch " << StateClass(row->state)
            << L"\"></span>" << StateName(row->state) << L"</td><td>" << reason << L"</td><td>"
            << ReportTimeText(row->reportedAt, local) << L"</td></tr>" << kLineEnd;
    }
    out << (any ? L"</tbody></table>" : L"<p>" + std::wstring(texts::kAllWell) + L"</p>")
        << kLineEnd;
}

}  // namespace

std::wstring EscapedHtml(const std::wstring& text) {
    std::wstring escaped;
    // ShownText runs first and replaces hidden characters. Each remaining character is looked at
    // once, so the "&" of a reference just added is not escaped again: "<b>" becomes "&lt;b&gt;".
    // Both kinds of quotes are covered, so the result also fits inside a quoted attribute.
    for (const wchar_t character : ShownText(text)) {
        switch (character) {
            case L'&':
                escaped += L"&amp;";
                break;
            case L'<':
                escaped += L"&lt;";
                break;
            case L'>':
                escaped += L"&gt;";
                break;
            case L'"':
                escaped += L"&quot;";
                break;
            case L'\'':
                escaped += L"&#39;";
                break;
            default:
                escaped += character;
        }
    }
    return escaped;
}

void WriteOverviewPage(const Overview& overview, const LocalClock& local, BufferedText& out) {
    // The sum over all folders, including the entry without one, is the number of pairs in the
    // overview.
    std::size_t total = 0;
    for (const FolderCounts& folder : overview.folders) total += folder.Total();
    // The policy has to allow inline styles, because both the style element and the width of each
    // bar segment depend on them. The time shown is the one the records were judged by, not the
    // moment of writing.
    out << L"<!DOCTYPE html>" << kLineEnd << L"<html lang=\"de\">" << kLineEnd << L"<head>"
        << kLineEnd << L"<meta charset=\"utf-8\">" << kLineEnd
        << L"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           L"style-src 'unsafe-inline'\">"
        << kLineEnd << L"<title>" << texts::kPageTitle << L"</title>" << kLineEnd << L"<style>"
        << kStyle << L"</style>" << kLineEnd << L"</head>" << kLineEnd << L"<body>" << kLineEnd
        << L"<h1>" << texts::kPageTitle << L"</h1>" << kLineEnd << L"<p class=\"made\">"
        << texts::kPageMadeAt << ReportTimeText(overview.rules.now, local) << L". "
        << texts::kOverviewHeadBefore << Isolated(overview.reportFolder)
        << texts::kOverviewHeadMiddle << std::to_wstring(total) << texts::kOverviewHeadPairs
        << std::to_wstring(overview.rules.staleAfterDays) << texts::kOverviewHeadAfter << L".</p>"
        << kLineEnd;
    std::vector<const PairRow*> attention = AttentionOldestFirst(overview);
    // The sort must be stable: it groups by folder while keeping the oldest-first order from
    // AttentionOldestFirst within each group.
    std::stable_sort(
        attention.begin(), attention.end(),
        [](const PairRow* left, const PairRow* right) { return left->folder < right->folder; });
    // Shared by all calls of WritePairs, so the list is walked once in total rather than searched
    // for each folder.
    std::size_t next = 0;
    for (std::uint32_t at = 0; at < overview.folders.size(); ++at) {
        const FolderCounts& folder = overview.folders[at];
        out << L"<section class=\"folder\">" << kLineEnd << L"<h2>"
            << (folder.folder ? Isolated(*folder.folder) : std::wstring(texts::kNoFolder))
            << L"</h2>" << kLineEnd;
        WriteBar(folder, out);
        WriteCounts(folder, out);
        WritePairs(attention, next, at, local, out);
        out << L"</section>" << kLineEnd;
    }
    out << L"</body>" << kLineEnd << L"</html>" << kLineEnd;
}

}  // namespace tarnwick
