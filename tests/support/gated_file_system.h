// A file system for tests of work off the window's thread: it holds file creations and
// copies until the test lets them go on, and tells the test when a thread has reached them.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/file_system.h"

namespace tarnwick::testing {

// A share that answers the creation of a file, and goes on with a copy, only when the test
// lets it.
class GatedFileSystem final : public FileSystem {
  public:
    void Close() { SetOpen(false); }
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
    void HoldCopies() { SetCopiesHeld(true); }
    void ReleaseCopies() { SetCopiesHeld(false); }
    void WaitForCopies(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return copiesStarted_ >= count; });
    }

    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++createsStarted_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        lock.unlock();
        return inner_->CreateNewFile(path);
    }
    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override {
        return inner_->OpenForReading(path);
    }
    Result<std::unique_ptr<InputFile>> OpenForCopying(const std::wstring& path) override {
        return inner_->OpenForCopying(path);
    }
    Status CopyWholeFile(const std::wstring& source, const std::wstring& target,
                         const CopyProgress& progress) override {
        bool goOn = true;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (copiesHeld_) {
                goOn = !progress || progress(kHalf, 2 * kHalf);
                ++copiesStarted_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !copiesHeld_; });
            }
        }
        if (!goOn) return CancelledError();
        return inner_->CopyWholeFile(source, target, progress);
    }
    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override {
        return inner_->MoveIntoPlace(complete, final);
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
    Result<std::unique_ptr<FolderLock>> TryLock(const std::wstring& path) override {
        return inner_->TryLock(path);
    }
    Result<std::wstring> FullPath(const std::wstring& path) override {
        return inner_->FullPath(path);
    }
    bool IsFullPath(const std::wstring& path) override { return inner_->IsFullPath(path); }

    static constexpr std::uint64_t kHalf = 512 * 1024;

  private:
    void SetCopiesHeld(bool held) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            copiesHeld_ = held;
        }
        changed_.notify_all();
    }

    void SetOpen(bool open) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_ = open;
        }
        changed_.notify_all();
    }

    std::unique_ptr<FileSystem> inner_ = CreateSystemFileSystem();
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int createsStarted_ = 0;
    bool copiesHeld_ = false;
    int copiesStarted_ = 0;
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
