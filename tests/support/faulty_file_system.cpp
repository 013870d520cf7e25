/*
 * Passes file operations to an inner file system, but first reports each to Enter, which numbers
 * it, records it and decides whether it fails as planned. A planned failure returns before the
 * inner layer is called, except when writing or closing a file, where part or all of the real work
 * still happens. Opened files and folders come back in wrappers that report to the same Enter, so
 * one numbering covers them all. The wrappers refer back to the FaultyFileSystem and must not be
 * used after it is gone.
 */
#include "support/faulty_file_system.h"

namespace tarnwick::testing {
namespace {

// Counts as open from construction to destruction. The counter is shared by pointer, so the
// destructor needs nothing from files_.
class FaultyInputFile final : public InputFile {
  public:
    FaultyInputFile(FaultyFileSystem& files, std::unique_ptr<InputFile> inner,
                    std::shared_ptr<int> openFiles)
        : files_(files), inner_(std::move(inner)), openFiles_(std::move(openFiles)) {
        ++*openFiles_;
    }
    ~FaultyInputFile() override { --*openFiles_; }

    Result<std::size_t> Read(char* buffer, std::size_t capacity) override {
        if (auto failure = files_.Enter(Operation::kRead)) return *failure;
        return inner_->Read(buffer, capacity);
    }

    Result<FileFacts> Facts() override {
        if (auto failure = files_.Enter(Operation::kInspect)) return *failure;
        return inner_->Facts();
    }

    // Hands out the inner layer's own file instead of this wrapper, which CopyWholeFile needs
    // because the inner file system knows nothing of wrappers.
    InputFile& Opened() override { return inner_->Opened(); }

  private:
    FaultyFileSystem& files_;
    std::unique_ptr<InputFile> inner_;
    std::shared_ptr<int> openFiles_;
};

// Counts as open until Close or, if that was never called, until destruction; closed_ keeps the
// counter from going down twice.
class FaultyOutputFile final : public OutputFile {
  public:
    FaultyOutputFile(FaultyFileSystem& files, std::unique_ptr<OutputFile> inner,
                     std::shared_ptr<int> openFiles)
        : files_(files), inner_(std::move(inner)), openFiles_(std::move(openFiles)) {
        ++*openFiles_;
    }
    ~FaultyOutputFile() override {
        if (!closed_) --*openFiles_;
    }

    Status Write(std::string_view bytes) override {
        // On a planned failure a write of 5 bytes leaves 2 in the file. The result of that partial
        // write is dropped, so the caller sees the planned error.
        if (auto failure = files_.Enter(Operation::kWrite)) {
            // Half of it reaches the disk, as when the medium fills up.
            inner_->Write(bytes.substr(0, bytes.size() / 2));
            return failure;
        }
        return inner_->Write(bytes);
    }

    Status Flush() override {
        if (auto failure = files_.Enter(Operation::kFlush)) return failure;
        return inner_->Flush();
    }

    Status Close() override {
        // A repeated Close succeeds without being counted as an operation.
        if (closed_) return std::nullopt;
        closed_ = true;
        --*openFiles_;
        Status failure = files_.Enter(Operation::kClose);
        // The inner file is closed even when a failure is planned, so the real file does not stay
        // open and block later steps. The planned error takes precedence over the inner one.
        Status inner = inner_->Close();
        return failure ? failure : inner;
    }

  private:
    FaultyFileSystem& files_;
    std::unique_ptr<OutputFile> inner_;
    std::shared_ptr<int> openFiles_;
    bool closed_ = false;
};

}  // namespace

// Replaces an earlier FailAt or FailRun plan. The ordinal counts from the creation of this object,
// so operations already done are included.
void FaultyFileSystem::FailAt(Operation operation, int ordinal, std::uint32_t code) {
    failOperation_ = operation;
    failOrdinal_ = ordinal;
    failCount_ = 1;
    failCode_ = code;
}

void FaultyFileSystem::FailRun(Operation operation, int ordinal, int count, std::uint32_t code) {
    // Must come before the count is set, since FailAt resets it to 1.
    FailAt(operation, ordinal, code);
    failCount_ = count;
}

// Works beside a FailAt plan instead of replacing it, but both share failCode_, so the later call
// sets the code for both.
void FaultyFileSystem::FailNth(int ordinal, std::uint32_t code) {
    failNth_ = ordinal;
    failCode_ = code;
}

Status FaultyFileSystem::Enter(Operation operation) {
    // Failed operations take a number as well, so a retry gets the next one and can succeed.
    const int ordinal = ++counts_[Index(operation)];
    ++total_;
    history_.push_back(operation);
    // The range is half open: FailRun for moves with ordinal 2 and count 3 fails moves 2, 3 and 4,
    // and move 5 goes through. An ordinal of 0 switches its condition off.
    if ((failOrdinal_ != 0 && operation == failOperation_ && ordinal >= failOrdinal_ &&
         ordinal < failOrdinal_ + failCount_) ||
        (failNth_ != 0 && total_ == failNth_)) {
        return SystemError(failCode_);
    }
    return std::nullopt;
}

Result<std::unique_ptr<InputFile>> FaultyFileSystem::Opened(
    Result<std::unique_ptr<InputFile>> file) {
    // An error of the inner layer passes through unwrapped, so only files really opened raise the
    // open count.
    if (!file.ok()) return file.error();
    return std::unique_ptr<InputFile>(
        new FaultyInputFile(*this, std::move(file.value()), openFiles_));
}

Result<std::unique_ptr<InputFile>> FaultyFileSystem::OpenForReading(const std::wstring& path) {
    if (auto failure = Enter(Operation::kOpen)) return *failure;
    return Opened(inner_.OpenForReading(path));
}

Result<std::unique_ptr<InputFile>> FaultyFileSystem::OpenForCopying(const std::wstring& path) {
    if (auto failure = Enter(Operation::kOpen)) return *failure;
    return Opened(inner_.OpenForCopying(path));
}

Result<std::unique_ptr<OutputFile>> FaultyFileSystem::CreateNewFile(const std::wstring& path) {
    if (auto failure = Enter(Operation::kCreate)) return *failure;
    auto file = inner_.CreateNewFile(path);
    if (!file.ok()) return file.error();
    return std::unique_ptr<OutputFile>(
        new FaultyOutputFile(*this, std::move(file.value()), openFiles_));
}

Result<std::unique_ptr<OutputFile>> FaultyFileSystem::CreateTransientFile(
    const std::wstring& path) {
    if (auto failure = Enter(Operation::kCreate)) return *failure;
    // An ordinary new file takes the place of the transient one, so that closing it does not
    // remove it.
    auto file = keepTransientFiles_ ? inner_.CreateNewFile(path) : inner_.CreateTransientFile(path);
    if (!file.ok()) return file.error();
    return std::unique_ptr<OutputFile>(
        new FaultyOutputFile(*this, std::move(file.value()), openFiles_));
}

Status FaultyFileSystem::CopyWholeFile(InputFile& source, const std::wstring& target,
                                       const CopyProgress& progress) {
    // The whole copy is one operation: reads and writes that the inner layer makes for it are not
    // counted.
    if (auto failure = Enter(Operation::kCopy)) return failure;
    return inner_.CopyWholeFile(source.Opened(), target, progress);
}

Status FaultyFileSystem::HeldOpen(const std::wstring& path) {
    // The path must match exactly, including case. Replacing and checking draw on the same
    // attempts: after HoldOpen with 2, one CheckNotInUse and one MoveIntoPlace on the path fail,
    // and the next try goes through.
    if (path != heldPath_ || heldAttempts_ == 0) return std::nullopt;
    --heldAttempts_;
    return SystemError(win32_error::kSharingViolation);
}

Status FaultyFileSystem::MoveIntoPlace(const std::wstring& complete, const std::wstring& final) {
    if (auto failure = Enter(Operation::kMove)) return failure;
    // Asked after Enter, so a move that fails by plan uses up no held attempt, while a held move
    // still counts as a move.
    if (auto failure = HeldOpen(final)) return failure;
    return inner_.MoveIntoPlace(complete, final);
}

Status FaultyFileSystem::CarryOverAccess(const std::wstring& complete, const std::wstring& final) {
    if (auto failure = Enter(Operation::kAccess)) return failure;
    return inner_.CarryOverAccess(complete, final);
}

Status FaultyFileSystem::RemoveFile(const std::wstring& path) {
    if (auto failure = Enter(Operation::kRemove)) return failure;
    // Checked after Enter, so an ignored removal is still counted and can still be made to fail.
    if (ignoreRemovals_) return std::nullopt;
    return inner_.RemoveFile(path);
}

Status FaultyFileSystem::CheckOwnFile(const std::wstring& path, OwnFileUse use) {
    // Shares kInspect with CheckNotInUse, FactsOf and the Facts of an opened file, so an ordinal
    // for that kind runs across all four.
    if (auto failure = Enter(Operation::kInspect)) return failure;
    return inner_.CheckOwnFile(path, use);
}

Result<bool> FaultyFileSystem::IsSameFolder(const std::wstring& first, const std::wstring& second) {
    if (auto failure = Enter(Operation::kIdentify)) return *failure;
    return inner_.IsSameFolder(first, second);
}

Status FaultyFileSystem::CheckNotInUse(const std::wstring& path) {
    if (auto failure = Enter(Operation::kInspect)) return failure;
    if (auto failure = HeldOpen(path)) return failure;
    return inner_.CheckNotInUse(path);
}

Result<FileFacts> FaultyFileSystem::FactsOf(const std::wstring& path) {
    if (auto failure = Enter(Operation::kInspect)) return *failure;
    return inner_.FactsOf(path);
}

Result<std::vector<std::wstring>> FaultyFileSystem::FindFiles(const std::wstring& folder,
                                                              const std::wstring& prefix,
                                                              const std::wstring& suffix) {
    // Counts once however many names are found, unlike OpenFolder, whose reader counts each step.
    if (auto failure = Enter(Operation::kList)) return *failure;
    return inner_.FindFiles(folder, prefix, suffix);
}

namespace {

// Each entry counts as a listing and each file opened as an open.
class FaultyFolderReader final : public FolderReader {
  public:
    FaultyFolderReader(FaultyFileSystem& files, std::unique_ptr<FolderReader> inner)
        : files_(files), inner_(std::move(inner)) {}

    Result<std::optional<FolderEntry>> Next() override {
        // A call that yields no entry counts too: opening a folder and calling Next three times
        // makes four listings.
        if (auto failure = files_.Enter(Operation::kList)) return *failure;
        return inner_->Next();
    }
    Result<std::unique_ptr<InputFile>> OpenFile(const std::wstring& name) override {
        if (auto failure = files_.Enter(Operation::kOpen)) return *failure;
        // Going through Opened gives files found in a folder the same counting and planned read
        // failures as files opened by path.
        return files_.Opened(inner_->OpenFile(name));
    }

  private:
    FaultyFileSystem& files_;
    std::unique_ptr<FolderReader> inner_;
};

}  // namespace

Result<std::unique_ptr<FolderReader>> FaultyFileSystem::OpenFolder(const std::wstring& folder) {
    if (auto failure = Enter(Operation::kList)) return *failure;
    auto reader = inner_.OpenFolder(folder);
    if (!reader.ok()) return reader.error();
    return std::unique_ptr<FolderReader>(new FaultyFolderReader(*this, std::move(reader.value())));
}

Result<std::unique_ptr<FolderLock>> FaultyFileSystem::TryLock(const std::wstring& path) {
    if (auto failure = Enter(Operation::kLock)) return *failure;
    // The lock is returned unwrapped, so releasing it is no counted operation and OpenFiles does
    // not include it.
    return inner_.TryLock(path);
}

}  // namespace tarnwick::testing
