/*
 * Checks how a file's bytes are cut into lines when they arrive in pieces of different sizes. A
 * line ends at a CR or at a CR with its LF, while an LF alone is an ordinary character. The same
 * files run through both ways of reading: Next gives one line at a time, and NextLines gives
 * blocks of whole lines, with Refill fetching more bytes in between. Both have to give the same
 * lines, whatever the size of the pieces.
 */
#include <gtest/gtest.h>

#include <vector>

#include "server/line_reader.h"
#include "support/memory_file.h"

namespace tarnwick {
namespace {

struct LinesCase {
    std::string bytes;
    std::vector<std::string> lines;
};

class LineReaderTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineReaderTest, SplitsAtCrAndCrLfOnly) {
    // Small pieces put the CR and its LF into different reads: in pieces of 2, "a\r\nb\r\n"
    // arrives as "a\r", "\nb" and "\r\n".
    for (const std::size_t piece : {1u, 2u, 3u, 4096u}) {
        testing::MemoryInputFile file(GetParam().bytes, piece);
        LineReader reader(file);
        std::vector<std::string> lines;
        std::string line;
        for (auto more = reader.Next(line); more.ok() && more.value(); more = reader.Next(line)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, GetParam().lines) << "read in pieces of " << piece;
    }
}

// Blocks of whole lines: together they are the file, and each but the last ends where a line
// ends (never at a CR whose LF has not been read yet).
TEST_P(LineReaderTest, HandsOutBlocksOfWholeLines) {
    for (const std::size_t piece : {1u, 2u, 3u, 4096u}) {
        testing::MemoryInputFile file(GetParam().bytes, piece);
        LineReader reader(file);
        std::vector<std::string> blocks;
        for (;;) {
            // Each block is copied into a string before the next Refill. Refill is called only
            // when no block is ready, and its false marks the end of the file.
            if (const auto block = reader.NextLines()) {
                blocks.emplace_back(*block);
                continue;
            }
            auto more = reader.Refill();
            ASSERT_TRUE(more.ok());
            if (!more.value()) break;
        }
        std::string joined;
        std::vector<std::string> lines;
        for (const std::string& block : blocks) {
            joined += block;
            // Each block is read again on its own. A block cut between CR and LF would show here,
            // since the next one would start with a stray LF and give "\nb" instead of "b".
            testing::MemoryInputFile blockFile(block);
            LineReader blockReader(blockFile);
            std::string line;
            while (blockReader.Next(line).value()) lines.push_back(line);
        }
        EXPECT_EQ(joined, GetParam().bytes) << "read in pieces of " << piece;
        EXPECT_EQ(lines, GetParam().lines) << "read in pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineReaderTest,
    ::testing::Values(LinesCase{"", {}}, LinesCase{"a", {"a"}}, LinesCase{"a\r\nb\r\n", {"a", "b"}},
                      LinesCase{"a\rb\r", {"a", "b"}}, LinesCase{"a\nb\n", {"a\nb\n"}},
                      LinesCase{"a\r\n\r\n  \r\nb", {"a", "", "  ", "b"}}, LinesCase{"\r", {""}},
                      LinesCase{"\r\r\n\n", {"", "", "\n"}}, LinesCase{"a\n\rb", {"a\n", "b"}}));

// A line longer than the bound comes as an empty line, its neighbours as they stand, and the
// reader holds no more than about the bound meanwhile.
TEST(LineReaderBoundTest, ALineTooLongToJudgeComesAsAnEmptyLine) {
    const std::string longLine(3 * kLongestJudgedLine, 'x');
    // A line of exactly the bound is still handed out whole.
    const std::string longest(kLongestJudgedLine, 'y');
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"a\r\n" + longLine + "\r\nb", {"a", "", "b"}},
        {longLine, {""}},
        {longLine + "\r", {""}},
        {longLine + "\r\n\r\n", {"", ""}},
        {longest + "\r\n" + longLine + "\rServerFileName=s.exe",
         {longest, "", "ServerFileName=s.exe"}},
    };
    for (const auto& [bytes, expected] : cases) {
        // An overlong line comes as one empty line both when it arrives in many reads and when a
        // read is large.
        for (const std::size_t piece : {4096u, 1u << 20}) {
            testing::MemoryInputFile file(bytes, piece);
            LineReader reader(file);
            std::vector<std::string> lines;
            std::string line;
            for (auto more = reader.Next(line); more.ok() && more.value();
                 more = reader.Next(line)) {
                lines.push_back(line);
            }
            EXPECT_EQ(lines, expected) << "a file of " << bytes.size() << " bytes";
        }
    }
}

}  // namespace
}  // namespace tarnwick
