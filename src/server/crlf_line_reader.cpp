#include "server/crlf_line_reader.h"

#include <algorithm>

#include "server/byte_search.h"
#include "server/line_reader.h"

namespace tarnwick {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

// The unread rest moves to the front and a chunk is read behind it; the rest is never more
// than a line of the bound, so the storage stays bounded.
Status CrLfLineReader::Fill() {
    const std::size_t kept = size_ - position_;
    if (kept + kChunkSize > capacity_) {
        capacity_ = std::max(2 * capacity_, kept + kChunkSize);
        auto larger = std::make_unique<char[]>(capacity_);
        std::copy(storage_.get() + position_, storage_.get() + size_, larger.get());
        storage_ = std::move(larger);
    } else {
        std::copy(storage_.get() + position_, storage_.get() + size_, storage_.get());
    }
    searched_ -= position_;
    position_ = 0;
    size_ = kept;
    auto count = file_.Read(storage_.get() + size_, kChunkSize);
    if (!count.ok()) return count.error();
    size_ += count.value();
    if (count.value() == 0) endOfFile_ = true;
    return std::nullopt;
}

Result<CrLfLine> CrLfLineReader::Next() {
    for (;;) {
        const std::string_view buffer(storage_.get(), size_);
        const std::size_t lineFeed = FindByte(buffer, '\n', searched_);
        const std::size_t end = lineFeed != std::string_view::npos ? lineFeed : size_;
        // A CR at the end may be (or begin) the line's end, and does not count towards it.
        std::size_t length = end - position_;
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
        searched_ = size_;
        if (endOfFile_) {
            const std::string_view rest = buffer.substr(position_);
            position_ = size_;
            if (rest.empty()) return CrLfLine{};
            return CrLfLine{CrLfLine::Kind::kLine, rest, false};
        }
        if (auto failure = Fill()) return *failure;
    }
}

}  // namespace tarnwick
