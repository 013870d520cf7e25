// The block search finds exactly the places a byte-by-byte look finds, wherever they stand
// in the sixteen-byte steps and near the block's end.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "server/rewrite_candidates.h"

namespace tarnwick {
namespace {

// The slow answer that NextRewriteCandidate is held against; at must lie inside the block.
bool IsCandidateByRule(const std::string& block, const std::string& find, std::size_t at) {
    // A return in the last place counts, since the byte after it is not known here.
    const bool loneReturn = block[at] == '\r' && (at + 1 == block.size() || block[at + 1] != '\n');
    const bool entryStart = (block[at] == 's' || block[at] == 'S') &&
                            (at == 0 || block[at - 1] == '\r' || block[at - 1] == '\n');
    // Only the first and last bytes of find are compared, so for h/p the text hxp is a candidate
    // too: a place to look, not a match.
    const bool occurrence = !find.empty() && block[at] == find.front() &&
                            at + find.size() <= block.size() &&
                            block[at + find.size() - 1] == find.back();
    return loneReturn || entryStart || occurrence;
}

TEST(RewriteCandidatesTest, FindsWhatAByteByByteLookFinds) {
    std::mt19937 random(7);
    const std::string alphabet = "\r\n\r\nsSxhp/";
    for (const std::string find : {"", "h", "hp", "h/p", "hxxxxxxxxxxxxxxxxxxxxp", "\n"}) {
        for (int round = 0; round < 200; ++round) {
            // Lengths run from 0 to 69, which covers blocks shorter than one step and four whole
            // steps with a rest.
            std::string block(random() % 70, 'x');
            for (char& byte : block) {
                if (random() % 4 == 0) byte = alphabet[random() % alphabet.size()];
            }
            // from may equal the block's size; then nothing is left and npos is expected.
            for (std::size_t from = 0; from <= block.size(); ++from) {
                std::size_t expected = from;
                while (expected < block.size() && !IsCandidateByRule(block, find, expected)) {
                    ++expected;
                }
                if (expected == block.size()) expected = std::string::npos;
                ASSERT_EQ(NextRewriteCandidate(block, find, from), expected)
                    << ::testing::PrintToString(block) << " find " << find << " from " << from;
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
