// Reads a configuration file as a reader that ends a line only at LF reads it, and finds on
// the way what would make other readers split it differently: a lone LF (Tarnwick's reading
// keeps it in the line, others end the line there) and a line over the bound (Tarnwick's
// reading skips it, others read it).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/file_system.h"
#include "server/chunk_buffer.h"

namespace tarnwick {

struct CrLfLine {
    enum class Kind {
        kLine,          // `text` is the next line, without its CR LF; a lone CR stays in it
        kEnd,           // the file ends; `text` is empty
        kLoneLineFeed,  // an LF without a CR before it; `text` is its line up to it
        kOverTheBound,  // the next line is longer than kLongestJudgedLine; `text` is empty
    };
    Kind kind = Kind::kEnd;
    std::string_view text;  // valid until the next call
    bool ended = false;     // kLine: the line ends in CR LF, not at the end of the file
};

class CrLfLineReader {
  public:
    explicit CrLfLineReader(InputFile& file) : buffer_(file) {}

    // The next line; after kLoneLineFeed or kOverTheBound the reader has nothing more to
    // say (the file is not read further).
    Result<CrLfLine> Next();

  private:
    ChunkBuffer buffer_;
    std::size_t position_ = 0;  // the first byte not yet taken as a line
    std::size_t searched_ = 0;  // no LF before this, from position_ on
};

}  // namespace tarnwick
