// A file layer for tests that passes every operation to a real one and fails the one it is
// told to, the way a full disk or a vanished network share would. It also counts the files
// still open. A FaultySettingsStore can count its writes here too, so that one numbering
// covers every file and settings operation of a run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "platform/settings_store.h"
#include "support/fakes.h"

namespace tarnwick::testing {

enum class Operation {
    kOpen,
    kCreate,
    kRead,
    kWrite,
    kFlush,
    kClose,
    kCopy,
    kMove,
    kRemove,
    kIdentify,
    kInspect,
    kList,
    kLock,
    kAccess,
    kSettingsWrite  // counted by FaultySettingsStore
};
constexpr std::size_t kOperationCount = 15;

class FaultyFileSystem final : public FileSystem {
  public:
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    // Fails the `ordinal`-th (from 1) operation of this kind with `code`.
    void FailAt(Operation operation, int ordinal, std::uint32_t code = win32_error::kWriteFault);
    // Fails `count` operations of this kind from the `ordinal`-th on, as a file that another
    // process holds for a while.
    void FailRun(Operation operation, int ordinal, int count, std::uint32_t code);
    // Fails the `ordinal`-th (from 1) operation of any kind with `code`.
    void FailNth(int ordinal, std::uint32_t code = win32_error::kWriteFault);

    // Acts as if a reader had `path` open without sharing its deletion for the next
    // `attempts` tries to replace it or to check whether it can be replaced.
    void HoldOpen(const std::wstring& path, int attempts) {
        heldPath_ = path;
        heldAttempts_ = attempts;
    }

    // Acts as a file system that accepts every removal and does not carry it out.
    void IgnoreRemovals() { ignoreRemovals_ = true; }
    // Acts as a file system that keeps a transient file after it was closed.
    void KeepTransientFiles() { keepTransientFiles_ = true; }

    int Count(Operation operation) const { return counts_[Index(operation)]; }
    int Total() const { return total_; }
    int OpenFiles() const { return *openFiles_; }
    // Every operation so far, in order.
    const std::vector<Operation>& History() const { return history_; }

    // Counts the operation and tells whether it is the one to fail.
    Status Enter(Operation operation);
    // An opened file, counted among the open ones.
    Result<std::unique_ptr<InputFile>> Opened(Result<std::unique_ptr<InputFile>> file);

    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override;
    Result<std::unique_ptr<InputFile>> OpenForCopying(const std::wstring& path) override;
    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override;
    Result<std::unique_ptr<OutputFile>> CreateTransientFile(const std::wstring& path) override;
    Status CopyWholeFile(InputFile& source, const std::wstring& target,
                         const CopyProgress& progress) override;
    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override;
    Status CarryOverAccess(const std::wstring& complete, const std::wstring& final) override;
    Status RemoveFile(const std::wstring& path) override;
    Status CheckOwnFile(const std::wstring& path, OwnFileUse use) override;
    Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) override;
    Result<FileFacts> FactsOf(const std::wstring& path) override;
    Status CheckNotInUse(const std::wstring& path) override;
    Result<std::vector<std::wstring>> FindFiles(const std::wstring& folder,
                                                const std::wstring& prefix,
                                                const std::wstring& suffix) override;
    Result<std::unique_ptr<FolderReader>> OpenFolder(const std::wstring& folder) override;
    Result<std::unique_ptr<FolderLock>> TryLock(const std::wstring& path) override;
    // Resolving and judging a path are no file operations: they pass through uncounted.
    Result<std::wstring> FullPath(const std::wstring& path) override {
        return inner_.FullPath(path);
    }
    bool IsFullPath(const std::wstring& path) override { return inner_.IsFullPath(path); }

  private:
    static std::size_t Index(Operation operation) { return static_cast<std::size_t>(operation); }

    FileSystem& inner_;
    std::array<int, kOperationCount> counts_{};
    int total_ = 0;
    Operation failOperation_ = Operation::kOpen;
    int failOrdinal_ = 0;  // 0: this kind of failure is off
    int failCount_ = 1;
    int failNth_ = 0;  // 0: off
    std::uint32_t failCode_ = 0;
    std::shared_ptr<int> openFiles_ = std::make_shared<int>(0);
    std::vector<Operation> history_;
    std::wstring heldPath_;
    bool ignoreRemovals_ = false;
    bool keepTransientFiles_ = false;
    int heldAttempts_ = 0;

    Status HeldOpen(const std::wstring& path);
};

// Passes a settings store through and fails its writes as the file layer's plan says.
class FaultySettingsStore final : public BorrowedSettingsStore {
  public:
    FaultySettingsStore(SettingsStore& inner, FaultyFileSystem& plan)
        : BorrowedSettingsStore(inner), plan_(plan) {}

    Status WriteSetting(const std::wstring& section, const std::wstring& key,
                        const std::wstring& value) override {
        if (auto failure = plan_.Enter(Operation::kSettingsWrite)) return failure;
        return BorrowedSettingsStore::WriteSetting(section, key, value);
    }

  private:
    FaultyFileSystem& plan_;
};

}  // namespace tarnwick::testing
