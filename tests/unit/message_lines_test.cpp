/*
 * Checks the line breaks that BreakLongRuns puts into a message, so that a long path without
 * blanks can wrap. A run of characters between blanks is cut only when it is longer than a line.
 * The cut goes after the last backslash that fits, or at the full length if there is none.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/message_lines.h"
#include "support/case_name.h"

namespace tarnwick {
namespace {

struct LinesCase {
    const char* name;
    std::wstring text;
    std::wstring lines;  // with a line length of 10
};

class BreakLongRunsTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(BreakLongRunsTest, CutsOnlyRunsLongerThanALine) {
    EXPECT_EQ(BreakLongRuns(GetParam().text, 10), GetParam().lines);
}

// In the quoted path the first ten characters are "C:\abc\de with the opening quote, so the cut
// falls after the second backslash and leaves nine characters for the next line.
INSTANTIATE_TEST_SUITE_P(
    Texts, BreakLongRunsTest,
    ::testing::Values(LinesCase{"Empty", L"", L""},
                      LinesCase{"ShortWordsStay", L"Pfad nicht gefunden: \"C:\\a\\b\".",
                                L"Pfad nicht gefunden: \"C:\\a\\b\"."},
                      LinesCase{"ExactlyALineStays", L"C:\\abc\\def", L"C:\\abc\\def"},
                      LinesCase{"AfterTheLastBackslashOfTheLine", L"x \"C:\\abc\\defgh\\ij\" y",
                                L"x \"C:\\abc\\\ndefgh\\ij\" y"},
                      LinesCase{"ShareNames", L"\\\\srv\\share\\a\\b", L"\\\\srv\\\nshare\\a\\b"},
                      LinesCase{"ANameLongerThanALineIsCut", L"C:\\abcdefghijklmnop\\x",
                                L"C:\\\nabcdefghij\nklmnop\\x"},
                      LinesCase{"BlanksAndLineBreaksStay", L"a\r\n\t0123456789abc",
                                L"a\r\n\t0123456789\nabc"}),
    testing::CaseName());

// A path of 300 characters keeps every character, in lines no longer than a line.
TEST(BreakLongRuns, KeepsEveryCharacterOfALongPath) {
    // The loop ends at 311 characters: 3 for the drive and 14 names of 22.
    std::wstring path = L"C:\\";
    while (path.size() < 300) path += L"Unterverzeichnis_2026\\";
    // The text has no line break of its own, so taking out each one must give it back.
    const std::wstring text = L"Der Pfad \"" + path + L"\" wurde nicht gefunden.";

    const std::wstring broken = BreakLongRuns(text);

    std::wstring joined;
    for (wchar_t c : broken) {
        if (c != L'\n') joined += c;
    }
    EXPECT_EQ(joined, text);
    std::wistringstream lines(broken);
    for (std::wstring line; std::getline(lines, line);) {
        // Words are measured and not whole lines, because short words side by side may exceed the
        // length without being cut.
        std::wistringstream words(line);
        for (std::wstring word; words >> word;) EXPECT_LE(word.size(), kMessageLineLength);
    }
}

}  // namespace
}  // namespace tarnwick
