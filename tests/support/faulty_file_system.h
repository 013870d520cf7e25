// A file layer for tests that passes every operation to a real one and fails the one it is
// told to, the way a full disk or a vanished network share would. It also counts the files
// still open.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/file_system.h"

namespace tarnwick::testing {

enum class FileOperation {
    kOpen,
    kCreate,
    kRead,
    kWrite,
    kFlush,
    kClose,
    kCopy,
    kMove,
    kRemove,
    kIdentify
};
constexpr std::size_t kFileOperationCount = 10;

class FaultyFileSystem final : public FileSystem {
  public:
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    // Fails the `ordinal`-th (from 1) operation of this kind with `code`.
    void FailAt(FileOperation operation, int ordinal,
                std::uint32_t code = win32_error::kWriteFault);
    // Fails the `ordinal`-th (from 1) operation of any kind with `code`.
    void FailNth(int ordinal, std::uint32_t code = win32_error::kWriteFault);

    int Count(FileOperation operation) const { return counts_[Index(operation)]; }
    int Total() const { return total_; }
    int OpenFiles() const { return *openFiles_; }

    // Counts the operation and tells whether it is the one to fail.
    Status Enter(FileOperation operation);

    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override;
    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override;
    Status CopyWholeFile(const std::wstring& source, const std::wstring& target) override;
    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override;
    Status RemoveFile(const std::wstring& path) override;
    Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) override;

  private:
    static std::size_t Index(FileOperation operation) {
        return static_cast<std::size_t>(operation);
    }

    FileSystem& inner_;
    std::array<int, kFileOperationCount> counts_{};
    int total_ = 0;
    FileOperation failOperation_ = FileOperation::kOpen;
    int failOrdinal_ = 0;  // 0: this kind of failure is off
    int failNth_ = 0;      // 0: off
    std::uint32_t failCode_ = 0;
    std::shared_ptr<int> openFiles_ = std::make_shared<int>(0);
};

}  // namespace tarnwick::testing
