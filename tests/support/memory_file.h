// An input file over bytes in memory that hands them out in small pieces, so that lines
// and line ends straddle the reads.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/file_system.h"

namespace tarnwick::testing {

class MemoryInputFile final : public InputFile {
  public:
    explicit MemoryInputFile(std::string bytes, std::size_t piece = 3)
        : bytes_(std::move(bytes)), piece_(piece) {}

    Result<std::size_t> Read(char* buffer, std::size_t capacity) override {
        const std::size_t count = std::min({capacity, piece_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return count;
    }

    // The size alone: a file in memory has no time of its own.
    Result<FileFacts> Facts() override { return FileFacts{EntryKind::kFile, bytes_.size(), 0}; }

  private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t position_ = 0;
};

}  // namespace tarnwick::testing
