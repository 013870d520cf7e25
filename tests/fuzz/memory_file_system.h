// A file system in memory for the fuzzer: fast, and nothing touches the disk.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace tarnwick::fuzz {

class MemoryFileSystem final : public FileSystem {
  public:
    std::map<std::wstring, std::string> files;

    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override;
    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override;
    Status CopyWholeFile(const std::wstring& source, const std::wstring& target) override;
    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override;
    Status RemoveFile(const std::wstring& path) override;
    Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) override;
};

}  // namespace tarnwick::fuzz
