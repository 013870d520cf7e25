// The file operations Tarnwick needs, behind an interface so that tests can fail any of them.
// Paths are Windows paths with "\" as separator.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace tarnwick {

class InputFile {
  public:
    virtual ~InputFile() = default;
    // Reads up to `capacity` bytes; 0 means the end of the file.
    virtual Result<std::size_t> Read(char* buffer, std::size_t capacity) = 0;
};

class OutputFile {
  public:
    // Closes the file if Close was not called; a failure there goes unreported.
    virtual ~OutputFile() = default;
    virtual Status Write(std::string_view bytes) = 0;
    // Waits until what was written is on the medium.
    virtual Status Flush() = 0;
    // Closes; after it the object only awaits destruction.
    virtual Status Close() = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    virtual Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) = 0;
    // Creates a file that must not exist yet and opens it for writing.
    virtual Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) = 0;
    // Copies a whole file byte for byte; an existing target is overwritten.
    virtual Status CopyWholeFile(const std::wstring& source, const std::wstring& target) = 0;
    // Moves a complete file over its final name in the same folder. An existing final file
    // keeps its security and attributes; a read-only one is refused with access denied.
    virtual Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) = 0;
    virtual Status RemoveFile(const std::wstring& path) = 0;
    // Whether two folder paths name the same folder, however each is spelled.
    virtual Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) = 0;
};

// The file system of this machine.
std::unique_ptr<FileSystem> CreateSystemFileSystem();

}  // namespace tarnwick
