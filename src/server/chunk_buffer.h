// The bytes of a file read in chunks, for readers that take lines from the front: the unread
// rest moves to the front and a chunk is read behind it, so the storage stays as large as the
// longest unread rest plus one chunk.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/file_system.h"

namespace tarnwick {

class ChunkBuffer {
  public:
    explicit ChunkBuffer(InputFile& file) : file_(file) {}

    // What has been read and kept; valid until the next Fill.
    std::string_view Bytes() const { return {storage_.get(), size_}; }
    // Whether the last Fill found the end of the file.
    bool AtEnd() const { return endOfFile_; }

    // Drops the bytes before `keepFrom` (an offset into Bytes(): offsets kept by the caller
    // move down by as much) and reads the next chunk behind the rest.
    Status Fill(std::size_t keepFrom);

  private:
    InputFile& file_;
    std::unique_ptr<char[]> storage_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    bool endOfFile_ = false;
};

}  // namespace tarnwick
