/*
 * Checks how a command line is taken apart: ArgumentTextOf drops the program name, and
 * TokenSplitter::NextToken then cuts one argument after the other from the rest. NextToken changes
 * the text it is given, so repeated calls on the same string walk through the arguments.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/process.h"
#include "platform/token_splitter.h"

namespace tarnwick {
namespace {

struct SplitCase {
    const wchar_t* text;
    // The results of four calls in a row; once the text is used up, the remaining ones are empty.
    std::array<const wchar_t*, 4> arguments;
};

class NextTokenTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(NextTokenTest, FourCallsGiveTheArgumentsInOrder) {
    std::wstring text = GetParam().text;
    TokenSplitter splitter;
    for (const wchar_t* expected : GetParam().arguments) {
        EXPECT_EQ(splitter.NextToken(text, L" ", L"\""), expected) << GetParam().text;
    }
}

// Runs of spaces count as one separator, but a quoted empty pair is an argument of its own. A tab
// does not separate, as only the space is passed as delimiter, so "Acme\tTool" stays one argument.
// A quote that is not closed reaches to the end of the text, and anything after the fourth
// argument is left unread.
INSTANTIATE_TEST_SUITE_P(
    Arguments, NextTokenTest,
    ::testing::Values(
        SplitCase{L"Acme Tool http://u/ upd.ini", {L"Acme", L"Tool", L"http://u/", L"upd.ini"}},
        SplitCase{L"\"Acme Corp\" \"My Tool\" http://u/ \"up d.ini\"",
                  {L"Acme Corp", L"My Tool", L"http://u/", L"up d.ini"}},
        SplitCase{L"   Acme    Tool  http://u/     upd.ini  ",
                  {L"Acme", L"Tool", L"http://u/", L"upd.ini"}},
        SplitCase{L"Acme \"\" http://u/ upd.ini", {L"Acme", L"", L"http://u/", L"upd.ini"}},
        SplitCase{L"Acme Tool http://u/", {L"Acme", L"Tool", L"http://u/", L""}},
        SplitCase{L"", {L"", L"", L"", L""}},
        SplitCase{L"Acme Tool http://u/ upd.ini more \"and more\"",
                  {L"Acme", L"Tool", L"http://u/", L"upd.ini"}},
        SplitCase{L"Acme\tTool x y", {L"Acme\tTool", L"x", L"y", L""}},
        SplitCase{L"\"unclosed quote", {L"unclosed quote", L"", L"", L""}}));

TEST(NextTokenTest, RemovesEachArgumentFromTheText) {
    std::wstring text = L"one \"two three\" four";
    TokenSplitter splitter;
    EXPECT_EQ(splitter.NextToken(text, L" ", L"\""), L"one");
    // The separator after a token stays in the text and is skipped by the next call, while the
    // quotes around a token go with it.
    EXPECT_EQ(text, L" \"two three\" four");
    EXPECT_EQ(splitter.NextToken(text, L" ", L"\""), L"two three");
    EXPECT_EQ(text, L" four");
}

struct CommandLineCase {
    const wchar_t* commandLine;
    const wchar_t* arguments;
};

class ArgumentTextTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ArgumentTextTest, DropsTheProgramName) {
    EXPECT_EQ(ArgumentTextOf(GetParam().commandLine), GetParam().arguments);
}

// A quoted program name ends at its closing quote, so the space in "Program Files" does not cut
// it. The spaces after the name are dropped, but quotes in the arguments stay for NextToken to
// read.
INSTANTIATE_TEST_SUITE_P(CommandLines, ArgumentTextTest,
                         ::testing::Values(CommandLineCase{L"Tarnwick.exe a b", L"a b"},
                                           CommandLineCase{
                                               L"\"C:\\Program Files\\T\\Tarnwick.exe\"  a \"b c\"",
                                               L"a \"b c\""},
                                           CommandLineCase{L"Tarnwick.exe", L""},
                                           CommandLineCase{L"\"C:\\T\\Tarnwick.exe\"", L""}));

}  // namespace
}  // namespace tarnwick
