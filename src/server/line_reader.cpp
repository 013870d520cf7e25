#include "server/line_reader.h"

#include <algorithm>

#include "server/byte_search.h"

namespace tarnwick {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

// The unread rest moves to the front, and a chunk is read behind it. The storage is never
// filled with zeros first: for a file of many megabytes that cost as much as the search.
Status LineReader::Fill() {
    const std::size_t kept = size_ - position_;
    if (kept + kChunkSize > capacity_) {
        capacity_ = std::max(2 * capacity_, kept + kChunkSize);
        auto larger = std::make_unique<char[]>(capacity_);
        std::copy(storage_.get() + position_, storage_.get() + size_, larger.get());
        storage_ = std::move(larger);
    } else {
        std::copy(storage_.get() + position_, storage_.get() + size_, storage_.get());
    }
    position_ = 0;
    size_ = kept;
    auto count = file_.Read(storage_.get() + size_, kChunkSize);
    if (!count.ok()) return count.error();
    size_ += count.value();
    if (count.value() == 0) endOfFile_ = true;
    return std::nullopt;
}

Result<bool> LineReader::Next(std::string& line) {
    for (;;) {
        if (auto next = NextBuffered()) {
            line.assign(skipping_ ? std::string_view() : *next);
            skipping_ = false;
            return true;
        }
        if (size_ - position_ > kLongestJudgedLine) {
            // Drops what the buffer holds of the line; a final CR may still begin its end.
            skipping_ = true;
            position_ = storage_[size_ - 1] == '\r' ? size_ - 1 : size_;
            searched_ = position_;
        }
        auto more = Refill();
        if (!more.ok()) return more;
        if (!more.value()) {
            if (!skipping_) return false;
            skipping_ = false;
            line.clear();
            return true;
        }
    }
}

std::optional<std::string_view> LineReader::NextBuffered() {
    const std::string_view buffer(storage_.get(), size_);
    const std::size_t carriageReturn = FindByte(buffer, '\r', std::max(searched_, position_));
    // A CR at the end of the buffer may still be followed by the LF of a CR LF.
    const bool complete = carriageReturn != std::string_view::npos &&
                          (carriageReturn + 1 < buffer.size() || endOfFile_);
    if (complete) {
        std::size_t end = carriageReturn + 1;
        if (end < buffer.size() && buffer[end] == '\n') ++end;
        const std::string_view line = buffer.substr(position_, carriageReturn - position_);
        position_ = searched_ = end;
        return line;
    }
    if (endOfFile_ && position_ < buffer.size()) {
        const std::string_view line = buffer.substr(position_);
        position_ = searched_ = buffer.size();
        return line;
    }
    searched_ = carriageReturn != std::string_view::npos ? carriageReturn : buffer.size();
    return std::nullopt;
}

std::optional<std::string_view> LineReader::NextLines() {
    const std::string_view buffer(storage_.get(), size_);
    if (position_ == size_) return std::nullopt;
    std::size_t end = size_;
    if (!endOfFile_) {
        // A CR at the end of the buffer may still be followed by the LF of a CR LF.
        const std::size_t from = std::max(searched_, position_);
        const std::size_t carriageReturn = from + 1 < size_
                                               ? buffer.substr(from, size_ - 1 - from).rfind('\r')
                                               : std::string_view::npos;
        if (carriageReturn == std::string_view::npos) {
            searched_ = size_ - 1;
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
    if (endOfFile_) return false;
    const std::size_t shift = position_;
    if (auto failure = Fill()) return *failure;
    searched_ -= shift;
    return true;
}

}  // namespace tarnwick
