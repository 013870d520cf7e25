// Reads the lines of the configuration file: a line ends at CR or CR LF; a lone LF belongs
// to the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "server/chunk_buffer.h"

namespace tarnwick {

// The longest line that Next gives as it stands. An entry or an address is far shorter; a
// longer line is given as an empty one, so that a file of one endless line (a device behind a
// link, a huge file) is judged in bounded memory.
inline constexpr std::size_t kLongestJudgedLine = 1024 * 1024;

class LineReader {
  public:
    explicit LineReader(InputFile& file) : buffer_(file) {}

    // Stores the next line, without its end, in `line`; a line longer than kLongestJudgedLine
    // as the empty line. False at the end of the file.
    Result<bool> Next(std::string& line);

    // All complete lines in the buffer at once, each with its end, and at the end of the file
    // the rest; nothing when Refill must come first. The view stays valid until Refill.
    std::optional<std::string_view> NextLines();

    // Reads more of the file into the buffer; false at the end of the file.
    Result<bool> Refill();

  private:
    // The next line's text when the line is complete in the buffer; nothing when Refill must
    // come first.
    std::optional<std::string_view> NextBuffered();

    ChunkBuffer buffer_;
    std::size_t position_ = 0;  // the first byte not yet taken as a line
    std::size_t searched_ = 0;  // no line end before this, from position_ on
    bool skipping_ = false;     // Next is passing over the rest of a line that is too long
};

}  // namespace tarnwick
