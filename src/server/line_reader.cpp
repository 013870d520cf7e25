#include "server/line_reader.h"

namespace tarnwick {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

Status LineReader::Fill() {
    buffer_.erase(0, position_);
    position_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + kChunkSize);
    auto count = file_.Read(buffer_.data() + kept, kChunkSize);
    if (!count.ok()) {
        buffer_.resize(kept);
        return count.error();
    }
    buffer_.resize(kept + count.value());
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
    for (;;) {
        const std::size_t carriageReturn = buffer_.find('\r', searchFrom);
        // A CR at the end of the buffer may still be followed by the LF of a CR LF.
        const bool complete = carriageReturn != std::string::npos &&
                              (carriageReturn + 1 < buffer_.size() || endOfFile_);
        if (complete) {
            line = std::string_view(buffer_).substr(position_, carriageReturn - position_);
            position_ = carriageReturn + 1;
            if (position_ < buffer_.size() && buffer_[position_] == '\n') ++position_;
            return true;
        }
        if (endOfFile_) {
            if (position_ == buffer_.size()) return false;
            line = std::string_view(buffer_).substr(position_);
            position_ = buffer_.size();
            return true;
        }
        searchFrom = carriageReturn != std::string::npos ? carriageReturn : buffer_.size();
        searchFrom -= position_;
        if (auto failure = Fill()) return *failure;
    }
}

}  // namespace tarnwick
