#include "server/chunk_buffer.h"

#include <algorithm>

namespace tarnwick {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

// The storage is never filled with zeros first: for a file of many megabytes that cost as
// much as the search.
Status ChunkBuffer::Fill(std::size_t keepFrom) {
    const std::size_t kept = size_ - keepFrom;
    if (kept + kChunkSize > capacity_) {
        capacity_ = std::max(2 * capacity_, kept + kChunkSize);
        auto larger = std::make_unique<char[]>(capacity_);
        std::copy(storage_.get() + keepFrom, storage_.get() + size_, larger.get());
        storage_ = std::move(larger);
    } else {
        std::copy(storage_.get() + keepFrom, storage_.get() + size_, storage_.get());
    }
    size_ = kept;
    auto count = file_.Read(storage_.get() + size_, kChunkSize);
    if (!count.ok()) return count.error();
    size_ += count.value();
    if (count.value() == 0) endOfFile_ = true;
    return std::nullopt;
}

}  // namespace tarnwick
