/*
 * Checks that LeadingNumber reads as much of a text as forms a number, ignores the rest, and gives
 * 0 instead of an error when there is none.
 */
#include <gtest/gtest.h>

#include "core/number_text.h"

namespace tarnwick {
namespace {

struct NumberCase {
    const wchar_t* text;
    double number;
};

class LeadingNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberTest, ReadsTheNumberAtTheStart) {
    EXPECT_DOUBLE_EQ(LeadingNumber(GetParam().text), GetParam().number)
        << "\"" << ::testing::PrintToString(std::wstring(GetParam().text)) << "\"";
}

// Blanks are skipped even between digits, so " 1 2" is 12, but a leading CR is not. Reading stops
// at the first character that does not fit: "&O19" gives 1, as 9 is no octal digit, and "1e" gives
// 1.
INSTANTIATE_TEST_SUITE_P(
    InstalledValues, LeadingNumberTest,
    ::testing::Values(NumberCase{L"1", 1}, NumberCase{L"2", 2}, NumberCase{L"-1", -1},
                      NumberCase{L"7abc", 7}, NumberCase{L" 1 2", 12}, NumberCase{L"&H1F", 31},
                      NumberCase{L"&h1f", 31}, NumberCase{L"&O17", 15}, NumberCase{L"&O19", 1},
                      NumberCase{L"1e3", 1000}, NumberCase{L"1E-1", 0.1}, NumberCase{L"1e", 1},
                      NumberCase{L".5", 0.5}, NumberCase{L"0", 0}, NumberCase{L"0.0", 0},
                      NumberCase{L"&H0", 0}, NumberCase{L"&H", 0}, NumberCase{L"&X1", 0},
                      NumberCase{L"abc", 0}, NumberCase{L"", 0}, NumberCase{L"1,5", 1},
                      NumberCase{L"\t+3\n", 3}, NumberCase{L"-", 0}, NumberCase{L".", 0},
                      NumberCase{L"\r1", 0}));

}  // namespace
}  // namespace tarnwick
