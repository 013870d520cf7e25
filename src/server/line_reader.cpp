/*
 * Cuts lines out of a buffer that is refilled as needed, either one at a time through Next or as a
 * block through NextLines. Both share position_ and searched_, and between calls searched_ is
 * never below position_. A caller of NextLines must call Refill itself when it gets nothing, while
 * Next does so on its own.
 */
#include "server/line_reader.h"

#include <algorithm>

#include "server/byte_search.h"

namespace tarnwick {

Result<bool> LineReader::Next(std::string& line) {
    for (;;) {
        if (auto next = NextBuffered()) {
            // A tail found while skipping belongs to the line already dropped, so it is given as
            // empty.
            line.assign(skipping_ ? std::string_view() : *next);
            skipping_ = false;
            return true;
        }
        const std::string_view buffer = buffer_.Bytes();
        if (buffer.size() - position_ > kLongestJudgedLine) {
            // Drops what the buffer holds of the line; a final CR may still begin its end.
            skipping_ = true;
            position_ = buffer.back() == '\r' ? buffer.size() - 1 : buffer.size();
            searched_ = position_;
        }
        auto more = Refill();
        if (!more.ok()) return more;
        if (!more.value()) {
            // The file ended inside a dropped line, which still counts as one line.
            if (!skipping_) return false;
            skipping_ = false;
            line.clear();
            return true;
        }
    }
}

std::optional<std::string_view> LineReader::NextBuffered() {
    const std::string_view buffer = buffer_.Bytes();
    const bool endOfFile = buffer_.AtEnd();
    const std::size_t carriageReturn = FindByte(buffer, '\r', std::max(searched_, position_));
    // A CR at the end of the buffer may still be followed by the LF of a CR LF.
    const bool complete = carriageReturn != std::string_view::npos &&
                          (carriageReturn + 1 < buffer.size() || endOfFile);
    if (complete) {
        // In "ab\r\ncd" the CR is at 2, so the text is "ab" and position_ moves to 4.
        std::size_t end = carriageReturn + 1;
        if (end < buffer.size() && buffer[end] == '\n') ++end;
        const std::string_view line = buffer.substr(position_, carriageReturn - position_);
        position_ = searched_ = end;
        return line;
    }
    if (endOfFile && position_ < buffer.size()) {
        const std::string_view line = buffer.substr(position_);
        position_ = searched_ = buffer.size();
        return line;
    }
    // Stops at a CR in the last byte, not behind it, so that the next search finds it again.
    searched_ = carriageReturn != std::string_view::npos ? carriageReturn : buffer.size();
    return std::nullopt;
}

std::optional<std::string_view> LineReader::NextLines() {
    const std::string_view buffer = buffer_.Bytes();
    const std::size_t size = buffer.size();
    if (position_ == size) return std::nullopt;
    std::size_t end = size;
    if (!buffer_.AtEnd()) {
        // A CR at the end of the buffer may still be followed by the LF of a CR LF.
        const std::size_t from = std::max(searched_, position_);
        // The last byte is left out, so buffer[end] exists below: in "a\rb\rc" the CR at 3 is
        // found, end is 4 and "c" waits for more.
        const std::size_t carriageReturn = from + 1 < size
                                               ? buffer.substr(from, size - 1 - from).rfind('\r')
                                               : std::string_view::npos;
        if (carriageReturn == std::string_view::npos) {
            // The last byte was not searched and may be a CR, so the next search begins with it.
            searched_ = size - 1;
            return std::nullopt;
        }
        end = from + carriageReturn + 1;
        if (buffer[end] == '\n') ++end;
    }
    const std::string_view lines = buffer.substr(position_, end - position_);
    position_ = searched_ = end;
    return lines;
}

Result<bool> LineReader::Refill() {
    if (buffer_.AtEnd()) return false;
    if (auto failure = buffer_.Fill(position_)) return *failure;
    searched_ -= position_;
    position_ = 0;
    return true;
}

}  // namespace tarnwick
