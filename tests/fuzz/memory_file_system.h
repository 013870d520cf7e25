// A file system in memory for the fuzzer: fast, and nothing touches the disk.
#pragma once

#include <limits>
#include <map>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace tarnwick::fuzz {

class MemoryFileSystem final : public FileSystem {
  public:
    std::map<std::wstring, std::string> files;
    // The most bytes one read gives: by default the whole file, as the system's file layer
    // gives a small file; fewer make lines straddle the reads.
    std::size_t readPiece = std::numeric_limits<std::size_t>::max();

    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override;
    Result<std::unique_ptr<InputFile>> OpenForCopying(const std::wstring& path) override {
        return OpenForReading(path);
    }
    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override;
    Result<std::unique_ptr<OutputFile>> CreateTransientFile(const std::wstring& path) override;
    Status CopyWholeFile(InputFile& source, const std::wstring& target,
                         const CopyProgress& progress) override;
    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override;
    Status CarryOverAccess(const std::wstring&, const std::wstring&) override {
        return std::nullopt;
    }
    Status RemoveFile(const std::wstring& path) override;
    Status CheckOwnFile(const std::wstring&, OwnFileUse) override { return std::nullopt; }
    Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) override;
    Result<FileFacts> FactsOf(const std::wstring& path) override;
    Status CheckNotInUse(const std::wstring&) override { return std::nullopt; }
    Result<std::vector<std::wstring>> FindFiles(const std::wstring& folder,
                                                const std::wstring& prefix,
                                                const std::wstring& suffix) override;
    Result<std::unique_ptr<FolderReader>> OpenFolder(const std::wstring& folder) override;
    Result<std::unique_ptr<FolderLock>> TryLock(const std::wstring& path) override;
    Result<std::wstring> FullPath(const std::wstring& path) override { return path; }
    bool IsFullPath(const std::wstring&) override { return true; }
};

}  // namespace tarnwick::fuzz
