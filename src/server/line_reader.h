// Reads the lines of the configuration file: a line ends at CR or CR LF; a lone LF belongs
// to the line.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tarnwick {

class LineReader {
  public:
    explicit LineReader(InputFile& file) : file_(file) {}

    // Stores the next line, without its end, in `line`. False at the end of the file.
    Result<bool> Next(std::string& line);
    // The same without a copy: `line` views the reader's buffer until the next call.
    Result<bool> Next(std::string_view& line);

  private:
    Status Fill();

    InputFile& file_;
    std::unique_ptr<char[]> storage_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;      // bytes read into storage_
    std::size_t position_ = 0;  // the first byte not yet taken as a line
    bool endOfFile_ = false;
};

}  // namespace tarnwick
