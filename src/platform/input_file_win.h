// A file opened for reading through the Win32 layer. Its handle is shared with the installer
// examiner, which checks the very file that a copy or comparison reads.
#pragma once

#include <windows.h>

#include "platform/file_system.h"
#include "platform/unique_handle_win.h"

namespace tarnwick {

class Win32InputFile final : public InputFile {
  public:
    explicit Win32InputFile(UniqueFile file) : file_(std::move(file)) {}

    Result<std::size_t> Read(char* buffer, std::size_t capacity) override;
    Result<FileFacts> Facts() override;

    HANDLE Handle() const { return file_.get(); }

  private:
    UniqueFile file_;
};

// The handle of a file that the Win32 layer opened; nothing for any other.
inline HANDLE HandleOf(InputFile& file) {
    auto* opened = dynamic_cast<Win32InputFile*>(&file.Opened());
    return opened ? opened->Handle() : INVALID_HANDLE_VALUE;
}

}  // namespace tarnwick
