/*
 * Splits the file at LF and judges each line by what stands before that LF, reading on until a
 * line is complete, too long or cut off by the end of the file. The two offsets count from the
 * start of the current buffer, so each refill shifts them.
 */
#include "server/crlf_line_reader.h"

#include "server/byte_search.h"
#include "server/line_reader.h"

namespace tarnwick {

Result<CrLfLine> CrLfLineReader::Next() {
    for (;;) {
        const std::string_view buffer = buffer_.Bytes();
        const std::size_t size = buffer.size();
        const std::size_t lineFeed = FindByte(buffer, '\n', searched_);
        const std::size_t end = lineFeed != std::string_view::npos ? lineFeed : size;
        // A CR at the end may be (or begin) the line's end, and does not count towards it.
        std::size_t length = end - position_;
        // For "ab\r\n" at position 0, end is 3 and length becomes 2.
        if (length > 0 && buffer[end - 1] == '\r') --length;
        if (length > kLongestJudgedLine) return CrLfLine{CrLfLine::Kind::kOverTheBound, {}, false};
        if (lineFeed != std::string_view::npos) {
            const std::string_view line = buffer.substr(position_, lineFeed - position_);
            if (line.empty() || line.back() != '\r') {
                return CrLfLine{CrLfLine::Kind::kLoneLineFeed, line, false};
            }
            position_ = searched_ = lineFeed + 1;
            return CrLfLine{CrLfLine::Kind::kLine, line.substr(0, line.size() - 1), true};
        }
        searched_ = size;
        if (buffer_.AtEnd()) {
            const std::string_view rest = buffer.substr(position_);
            position_ = size;
            if (rest.empty()) return CrLfLine{};
            return CrLfLine{CrLfLine::Kind::kLine, rest, false};
        }
        if (auto failure = buffer_.Fill(position_)) return *failure;
        // With position_ 10 and searched_ 50 the search goes on at 40, as Fill drops the bytes
        // already taken.
        searched_ -= position_;
        position_ = 0;
    }
}

}  // namespace tarnwick
