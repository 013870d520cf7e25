// A file system for tests of work off the window's thread: it holds file creations and
// copies until the test lets them go on, and tells the test when a thread has reached them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/file_system.h"

namespace tarnwick::testing {

// A share that answers the creation of a file, and goes on with a copy, only when the test
// lets it.
class GatedFileSystem final : public FileSystem {
  public:
    void Close() { SetOpen(false); }
    // Holds only the creations in `folder`: a server that hangs while others answer.
    void CloseOnly(const std::wstring& folder) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closedFolder_ = folder;
        }
        SetOpen(false);
    }
    void Open() { SetOpen(true); }
    int CreatesStarted() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return createsStarted_;
    }
    // Waits until a probe thread has reached the share `count` times in all.
    void WaitForCreates(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return createsStarted_ >= count; });
    }

    // The copy reports half of the file copied and then waits until the test lets it go on.
    void HoldCopies() { SetHeld(copiesHeld_, true); }
    void ReleaseCopies() { SetHeld(copiesHeld_, false); }
    void WaitForCopies(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return copiesStarted_ >= count; });
    }

    // Moves into place wait until the test lets them go on.
    void HoldMoves() { SetHeld(movesHeld_, true); }
    void ReleaseMoves() { SetHeld(movesHeld_, false); }
    void WaitForMoves(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return movesStarted_ >= count; });
    }

    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override {
        WaitAtGate(path);
        return inner_->CreateNewFile(path);
    }
    Result<std::unique_ptr<OutputFile>> CreateTransientFile(const std::wstring& path) override {
        WaitAtGate(path);
        return inner_->CreateTransientFile(path);
    }
    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override {
        return inner_->OpenForReading(path);
    }
    Result<std::unique_ptr<InputFile>> OpenForCopying(const std::wstring& path) override {
        return inner_->OpenForCopying(path);
    }
    Status CopyWholeFile(InputFile& source, const std::wstring& target,
                         const CopyProgress& progress) override {
        bool goOn = true;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (copiesHeld_) {
                goOn = !progress || progress(kHalf, 2 * kHalf);
                ++copiesStarted_;
                changed_.notify_all();
                // A held copy goes on telling its progress, and so stops once it is cancelled.
                while (goOn && copiesHeld_) {
                    changed_.wait_for(lock, std::chrono::milliseconds(10));
                    goOn = !progress || progress(kHalf, 2 * kHalf);
                }
            }
        }
        if (!goOn) return CancelledError();
        return inner_->CopyWholeFile(source, target, progress);
    }
    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++movesStarted_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !movesHeld_; });
        }
        return inner_->MoveIntoPlace(complete, final);
    }
    Status CarryOverAccess(const std::wstring& complete, const std::wstring& final) override {
        return inner_->CarryOverAccess(complete, final);
    }
    Status RemoveFile(const std::wstring& path) override { return inner_->RemoveFile(path); }
    Status CheckOwnFile(const std::wstring& path, OwnFileUse use) override {
        return inner_->CheckOwnFile(path, use);
    }
    Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) override {
        return inner_->IsSameFolder(first, second);
    }
    Result<FileFacts> FactsOf(const std::wstring& path) override { return inner_->FactsOf(path); }
    Status CheckNotInUse(const std::wstring& path) override { return inner_->CheckNotInUse(path); }
    Result<std::vector<std::wstring>> FindFiles(const std::wstring& folder,
                                                const std::wstring& prefix,
                                                const std::wstring& suffix) override {
        return inner_->FindFiles(folder, prefix, suffix);
    }
    Result<std::unique_ptr<FolderReader>> OpenFolder(const std::wstring& folder) override {
        return inner_->OpenFolder(folder);
    }
    Result<std::unique_ptr<FolderLock>> TryLock(const std::wstring& path) override {
        return inner_->TryLock(path);
    }
    Result<std::wstring> FullPath(const std::wstring& path) override {
        return inner_->FullPath(path);
    }
    bool IsFullPath(const std::wstring& path) override { return inner_->IsFullPath(path); }

    static constexpr std::uint64_t kHalf = 512 * 1024;

  private:
    // A creation waits here until the test opens the share, or the folder it is in.
    void WaitAtGate(const std::wstring& path) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++createsStarted_;
        changed_.notify_all();
        changed_.wait(lock, [&] {
            return open_ || (!closedFolder_.empty() && path.rfind(closedFolder_, 0) != 0);
        });
    }

    void SetHeld(bool& flag, bool held) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            flag = held;
        }
        changed_.notify_all();
    }

    void SetOpen(bool open) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_ = open;
            if (open) closedFolder_.clear();
        }
        changed_.notify_all();
    }

    std::unique_ptr<FileSystem> inner_ = CreateSystemFileSystem();
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    std::wstring closedFolder_;  // while closed: the folder held alone; empty for all
    int createsStarted_ = 0;
    bool copiesHeld_ = false;
    int copiesStarted_ = 0;
    bool movesHeld_ = false;
    int movesStarted_ = 0;
};

// Counts the notices a worker thread posts and lets the test wait for the next one.
class Notices {
  public:
    void Post() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
        }
        posted_.notify_all();
    }
    void WaitFor(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait(lock, [&] { return count_ >= count; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    int count_ = 0;
};

}  // namespace tarnwick::testing
