// The eight-bytes-at-a-time search finds what a plain search finds, wherever it stands.
#include <gtest/gtest.h>

#include <string>

#include "server/byte_search.h"

namespace tarnwick {
namespace {

TEST(ByteSearchTest, FindsEveryPositionAsAPlainSearchDoes) {
    for (std::size_t size = 0; size <= 20; ++size) {
        for (std::size_t place = 0; place <= size; ++place) {
            // The filler has its high bit set, the hard case for arithmetic on eight bytes at
            // once. A size of 9 with place 8 puts the match just past the first eight bytes; place
            // equal to size means no match.
            std::string bytes(size, '\x80');
            if (place < size) bytes[place] = '\r';
            for (std::size_t from = 0; from <= size; ++from) {
                EXPECT_EQ(FindByte(bytes, '\r', from), bytes.find('\r', from))
                    << size << " " << place << " " << from;
            }
        }
    }
}

TEST(ByteSearchTest, FindsANeedleAsAPlainSearchDoes) {
    const std::string haystack = "xhttp://ahttp://a.example/http://a.example/htt";
    for (const std::string needle :
         {"http://a.example/", "h", "htt", "example/htt", "zz", "htt!"}) {
        for (std::size_t from = 0; from <= haystack.size(); ++from) {
            EXPECT_EQ(FindBytes(haystack, needle, from), haystack.find(needle, from))
                << needle << " from " << from;
        }
    }
}

}  // namespace
}  // namespace tarnwick
