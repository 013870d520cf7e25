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
    std::string_view view;
    auto more = Next(view);
    if (more.ok() && more.value()) line.assign(view);
    return more;
}

Result<bool> LineReader::Next(std::string_view& line) {
    std::size_t searchFrom = position_;
    std::string_view buffer(storage_.get(), size_);
    for (;;) {
        const std::size_t carriageReturn = FindByte(buffer, '\r', searchFrom);
        // A CR at the end of the buffer may still be followed by the LF of a CR LF.
        const bool complete = carriageReturn != std::string::npos &&
                              (carriageReturn + 1 < buffer.size() || endOfFile_);
        if (complete) {
            line = buffer.substr(position_, carriageReturn - position_);
            position_ = carriageReturn + 1;
            if (position_ < buffer.size() && buffer[position_] == '\n') ++position_;
            return true;
        }
        if (endOfFile_) {
            if (position_ == buffer.size()) return false;
            line = buffer.substr(position_);
            position_ = buffer.size();
            return true;
        }
        searchFrom = carriageReturn != std::string::npos ? carriageReturn : buffer.size();
        searchFrom -= position_;
        if (auto failure = Fill()) return *failure;
        buffer = std::string_view(storage_.get(), size_);
    }
}

}  // namespace tarnwick
