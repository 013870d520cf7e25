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

INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineReaderTest,
    ::testing::Values(LinesCase{"", {}}, LinesCase{"a", {"a"}}, LinesCase{"a\r\nb\r\n", {"a", "b"}},
                      LinesCase{"a\rb\r", {"a", "b"}}, LinesCase{"a\nb\n", {"a\nb\n"}},
                      LinesCase{"a\r\n\r\n  \r\nb", {"a", "", "  ", "b"}}, LinesCase{"\r", {""}},
                      LinesCase{"\r\r\n\n", {"", "", "\n"}}, LinesCase{"a\n\rb", {"a\n", "b"}}));

}  // namespace
}  // namespace tarnwick
