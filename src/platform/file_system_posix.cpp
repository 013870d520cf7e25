// The native file layer for the unit tests. It takes Windows paths, turns "\" into "/" here
// and nowhere else, and reports errno as the Win32 code that Windows gives in that case.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"
#include "platform/native_path_posix.h"
#include "platform/utf8.h"

namespace tarnwick {
namespace {

// Strips trailing slashes, cuts the last name off and asks whether a folder stands at what is
// left: "/a/b/" becomes "/a/b" and "/a" is looked at, while for "/x" the slash is at 0 and "/"
// itself is looked at. ErrorFromErrno needs this because ENOENT does not say which part of a path
// is missing.
bool ParentExists(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string::size_type slash = path.find_last_of('/');
    // A bare name lies in the current folder, so no parent is named that could be missing.
    if (slash == std::string::npos) return true;
    struct stat info {};
    return stat(path.substr(0, slash == 0 ? 1 : slash).c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

// `path` serves only to split ENOENT into a missing file and a missing folder. The number comes by
// value, so the stat call in ParentExists may change errno without harm.
Error ErrorFromErrno(int number, const std::string& path) {
    switch (number) {
        case ENOENT:
            return SystemError(ParentExists(path) ? win32_error::kFileNotFound
                                                  : win32_error::kPathNotFound);
        case ENOTDIR:
            return SystemError(win32_error::kPathNotFound);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return SystemError(win32_error::kAccessDenied);
        case EEXIST:
            return SystemError(win32_error::kFileExists);
        // An open with O_NOFOLLOW reports a link at the last name this way, so links get the same
        // error as folders and pipes do in the checks after an open.
        case ELOOP:
            return NotARegularFileError();
        // This is what flock with LOCK_NB gives while someone else holds the lock; TryLock relies
        // on it for its sharing violation.
        case EWOULDBLOCK:
            return SystemError(win32_error::kSharingViolation);
        case ENOSPC:
            return SystemError(win32_error::kDiskFull);
        case ENAMETOOLONG:
            return SystemError(win32_error::kFilenameTooLong);
        case ENOMEM:
            return SystemError(win32_error::kNotEnoughMemory);
        default:
            return SystemError(win32_error::kGeneralFailure);
    }
}

// Owns one descriptor and closes it on every way out of a scope; a negative number stands for
// none. The constructor takes the result of an open unchecked and makes no system call, so errno
// is still that of the open when the caller tests get() < 0.
class Descriptor {
  public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(); }

    int get() const { return descriptor_; }
    // Hands the descriptor over: from here on the caller must close it, and the destructor does
    // nothing.
    int Release() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }
    void Reset() {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
    }

  private:
    int descriptor_;
};

// A write may take fewer bytes than it is given, so the rest is offered again: of 10 bytes with 4
// taken, the next round starts at byte 4 with 6 left. A signal that interrupts before anything is
// written is no failure. On an error, the bytes written so far stay in the file.
Status WriteAll(int descriptor, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno, path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

// The facts of a regular file as its status tells them, the time in the Win32 layer's units.
FileFacts FactsOfFile(const struct stat& info) {
    constexpr std::uint64_t kTicksPerSecond = 10000000;
    // Whole seconds become ticks of 100 ns and the nanoseconds are cut down to them: 2 s and 599
    // ns give 20000000 + 5 = 20000005. Two times less than 100 ns apart can thus come out equal.
    return FileFacts{EntryKind::kFile, static_cast<std::uint64_t>(info.st_size),
                     static_cast<std::uint64_t>(info.st_mtim.tv_sec) * kTicksPerSecond +
                         static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 100};
}

// Reads through a descriptor that it owns; the path is kept for error reports and is never opened
// again, so a file renamed or replaced meanwhile does not change what is read.
class PosixInputFile final : public InputFile {
  public:
    PosixInputFile(int descriptor, std::string path)
        : descriptor_(descriptor), path_(std::move(path)) {}

    Result<std::size_t> Read(char* buffer, std::size_t capacity) override {
        for (;;) {
            const ssize_t count = ::read(descriptor_.get(), buffer, capacity);
            if (count >= 0) return static_cast<std::size_t>(count);
            // An interrupted read has delivered nothing, so it is simply repeated; other errors go
            // to the caller.
            if (errno != EINTR) return ErrorFromErrno(errno, path_);
        }
    }

    Result<FileFacts> Facts() override {
        struct stat info {};
        if (fstat(descriptor_.get(), &info) != 0) return ErrorFromErrno(errno, path_);
        return FactsOfFile(info);
    }

    // For CopyWholeFile, which needs the status of the open file; ownership stays here.
    int NativeDescriptor() const { return descriptor_.get(); }
    const std::string& PathText() const { return path_; }

  private:
    Descriptor descriptor_;
    std::string path_;
};

class PosixOutputFile final : public OutputFile {
  public:
    // A transient file is unlinked when it is closed; only a killed process leaves it here.
    PosixOutputFile(int descriptor, std::string path, bool transient = false)
        : descriptor_(descriptor), path_(std::move(path)), transient_(transient) {}
    ~PosixOutputFile() override {
        // Close is skipped when it has already run. Its result is dropped, so a caller that must
        // know of a failure has to call Close itself.
        if (descriptor_.get() >= 0) Close();
    }

    Status Write(std::string_view bytes) override {
        return WriteAll(descriptor_.get(), bytes, path_);
    }

    Status Flush() override {
        // EINVAL means that what is open cannot be synchronised at all, which counts as nothing to
        // wait for.
        if (::fsync(descriptor_.get()) != 0 && errno != EINVAL) return ErrorFromErrno(errno, path_);
        return std::nullopt;
    }

    Status Close() override {
        // The descriptor is given up before anything can fail, so a second Close, or the
        // destructor after a failed one, finds -1 and neither closes nor unlinks again.
        const int descriptor = descriptor_.Release();
        if (descriptor < 0) return std::nullopt;
        // The name goes while the file is still open, and so also when the close below reports an
        // error.
        if (transient_) ::unlink(path_.c_str());
        if (::close(descriptor) != 0) return ErrorFromErrno(errno, path_);
        return std::nullopt;
    }

  private:
    Descriptor descriptor_;
    std::string path_;
    bool transient_;
};

// Unlinks its file before it lets go of the lock, so that a process that opened the file
// meanwhile finds its lock on a file that no longer has the name and tries again.
class PosixFolderLock final : public FolderLock {
  public:
    PosixFolderLock(int descriptor, std::string path)
        : descriptor_(descriptor), path_(std::move(path)) {}
    // The body of a destructor runs before the members are destroyed, so the name is gone when
    // `descriptor_` closes and the lock ends with it.
    ~PosixFolderLock() override { ::unlink(path_.c_str()); }

  private:
    Descriptor descriptor_;
    std::string path_;
};

// Compares device and inode of the open file with those of whatever has the name now. A process
// can open the lock file, see its holder unlink it and let go, and then lock a file without a
// name; a third process could create and lock a new one, and both would believe they hold the
// folder. A name that is gone counts as no match.
bool IsLockedFileStillNamed(int descriptor, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Reads the folder through one open directory, and opens its files relative to it, so that
// each file is the one listed in this folder whatever happens to the folder's path meanwhile.
class PosixFolderReader final : public FolderReader {
  public:
    PosixFolderReader(DIR* directory, std::string path)
        : directory_(directory), path_(std::move(path)) {}
    PosixFolderReader(const PosixFolderReader&) = delete;
    PosixFolderReader& operator=(const PosixFolderReader&) = delete;
    ~PosixFolderReader() override { closedir(directory_); }

    Result<std::optional<FolderEntry>> Next() override {
        for (;;) {
            // readdir returns null both at the end and on an error, and leaves errno alone at the
            // end, so only a value cleared beforehand tells the two apart.
            errno = 0;
            const dirent* entry = readdir(directory_);
            if (entry == nullptr) {
                if (errno != 0) return ErrorFromErrno(errno, path_);
                return std::optional<FolderEntry>();
            }
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            // Starts as kOther with size 0, and stays so for a folder, a link or a file that
            // vanished before its status could be read; such an entry is still listed and does not
            // end the listing.
            FolderEntry found{utf8::Decode(name), EntryKind::kOther, 0};
            struct stat info {};
            if (fstatat(dirfd(directory_), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode)) {
                found.kind = EntryKind::kFile;
                found.size = static_cast<std::uint64_t>(info.st_size);
            }
            return std::optional<FolderEntry>(std::move(found));
        }
    }

    // Without blocking, so that a pipe with no writer does not stop the open.
    Result<std::unique_ptr<InputFile>> OpenFile(const std::wstring& name) override {
        const std::string native = NativePath(name);
        Descriptor file(::openat(dirfd(directory_), native.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.get() < 0) return ErrorFromErrno(errno, path_ + native);
        struct stat info {};
        if (fstat(file.get(), &info) != 0) return ErrorFromErrno(errno, path_ + native);
        // Checked on the open descriptor, not on the name beforehand, so that what was checked is
        // what is read. O_NOFOLLOW has already turned a link away.
        if (!S_ISREG(info.st_mode)) return NotARegularFileError();
        return std::unique_ptr<InputFile>(new PosixInputFile(file.Release(), path_ + native));
    }

  private:
    DIR* directory_;
    std::string path_;
};

bool IsSeparator(wchar_t character) { return character == L'\\' || character == L'/'; }

class PosixFileSystem final : public FileSystem {
  public:
    // Without blocking, so that a pipe with no writer does not stop the open.
    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override {
        const std::string native = NativePath(path);
        // Links are followed here, unlike in the folder reader's OpenFile.
        Descriptor file(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (file.get() < 0) return ErrorFromErrno(errno, native);
        struct stat info {};
        if (fstat(file.get(), &info) != 0) return ErrorFromErrno(errno, native);
        if (S_ISDIR(info.st_mode)) return SystemError(win32_error::kAccessDenied);
        if (!S_ISREG(info.st_mode)) return NotARegularFileError();
        return std::unique_ptr<InputFile>(new PosixInputFile(file.Release(), native));
    }

    // No sharing modes here: the same open.
    Result<std::unique_ptr<InputFile>> OpenForCopying(const std::wstring& path) override {
        return OpenForReading(path);
    }

    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override {
        const std::string native = NativePath(path);
        const int descriptor =
            ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor < 0) return ErrorFromErrno(errno, native);
        return std::unique_ptr<OutputFile>(new PosixOutputFile(descriptor, native));
    }

    Result<std::unique_ptr<OutputFile>> CreateTransientFile(const std::wstring& path) override {
        const std::string native = NativePath(path);
        const int descriptor =
            ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor < 0) return ErrorFromErrno(errno, native);
        return std::unique_ptr<OutputFile>(new PosixOutputFile(descriptor, native, true));
    }

    Status CopyWholeFile(InputFile& source, const std::wstring& target,
                         const CopyProgress& progress) override {
        // Unwraps a file that only adds behaviour, to reach the descriptor beneath. The reads
        // below go through the unwrapped file too; a file of another kind gives null and is
        // refused before the target is created or emptied.
        auto* input = dynamic_cast<PosixInputFile*>(&source.Opened());
        if (input == nullptr) return SystemError(win32_error::kInvalidHandle);
        struct stat info {};
        if (fstat(input->NativeDescriptor(), &info) != 0) {
            return ErrorFromErrno(errno, input->PathText());
        }
        const std::string native = NativePath(target);
        Descriptor output(::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (output.get() < 0) return ErrorFromErrno(errno, native);
        // The size at the start, used only for progress. The loop ends where a read returns 0, so
        // a file that grows or shrinks meanwhile makes `copied` differ from `total`.
        const auto total = static_cast<std::uint64_t>(info.st_size);
        std::uint64_t copied = 0;
        std::string buffer(1 << 20, '\0');
        for (;;) {
            // Asked before each read, so also once more after the last bytes: with full reads, a
            // file of 2.5 MiB reports 0, 1, 2 and 2.5 MiB, and an empty one reports 0 of 0 once.
            // Stopping here, like a failure below, leaves the partly written target in place.
            if (progress && !progress(copied, total)) return CancelledError();
            auto count = input->Read(buffer.data(), buffer.size());
            if (!count.ok()) return count.error();
            if (count.value() == 0) break;
            if (auto failure = WriteAll(output.get(), {buffer.data(), count.value()}, native)) {
                return failure;
            }
            copied += count.value();
        }
        // As the Win32 layer: the source's last-write time, on the medium before the move.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        // The times are set after the last write, which would otherwise move the last-write time
        // to now, and before fsync, so that they reach the medium with the data.
        if (futimens(output.get(), times) != 0 || ::fsync(output.get()) != 0) {
            return ErrorFromErrno(errno, native);
        }
        // Closed by hand because the destructor would swallow an error that shows only on closing;
        // Release keeps it from closing the number twice.
        if (::close(output.Release()) != 0) return ErrorFromErrno(errno, native);
        return std::nullopt;
    }

    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override {
        const std::string from = NativePath(complete);
        const std::string to = NativePath(final);
        struct stat info {};
        // rename asks for rights on the folder, not on the file it replaces, so it would go over a
        // read-only file. The owner's write bit therefore stands for the attribute: 0444 is
        // refused, 0644 passes. lstat sees a link as itself and refuses it too; where nothing
        // stands, the move goes on.
        if (lstat(to.c_str(), &info) == 0 &&
            (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0)) {
            return SystemError(win32_error::kAccessDenied);
        }
        // Before the rename, so that the new file never has the final name with a wider mode than
        // the earlier file's. If this fails, the earlier file is still in place.
        if (auto failure = CarryOverAccess(complete, final)) return failure;
        if (::rename(from.c_str(), to.c_str()) != 0) return ErrorFromErrno(errno, to);
        return std::nullopt;
    }

    // A Unix file system keeps a mode as given: the earlier file's permission bits.
    Status CarryOverAccess(const std::wstring& complete, const std::wstring& final) override {
        const std::string to = NativePath(final);
        struct stat info {};
        if (stat(to.c_str(), &info) != 0) {
            if (errno == ENOENT) return std::nullopt;
            return ErrorFromErrno(errno, to);
        }
        const std::string from = NativePath(complete);
        // The mask drops the bits for the file type and keeps the permissions with set-ID and
        // sticky bits: 0100640 becomes 0640.
        if (::chmod(from.c_str(), info.st_mode & 07777) != 0) return ErrorFromErrno(errno, from);
        return std::nullopt;
    }

    Status RemoveFile(const std::wstring& path) override {
        // kAny lets a read-only file through: unlink needs no write permission on the file, so
        // there is no attribute to clear first. A missing file passes this check as well, and then
        // fails in unlink as file not found.
        if (auto failure = CheckOwnFile(path, OwnFileUse::kAny)) return failure;
        const std::string native = NativePath(path);
        if (::unlink(native.c_str()) != 0) return ErrorFromErrno(errno, native);
        return std::nullopt;
    }

    // What stands at the name itself; a missing one passes.
    Status CheckOwnFile(const std::wstring& path, OwnFileUse use) override {
        const std::string native = NativePath(path);
        struct stat info {};
        if (lstat(native.c_str(), &info) != 0) {
            if (errno == ENOENT) return std::nullopt;
            return ErrorFromErrno(errno, native);
        }
        if (!S_ISREG(info.st_mode)) return NotARegularFileError();
        // TryLock opens the file for reading and writing, so a lock file without its owner's write
        // bit is reported here. kRemoval is checked no further than kAny.
        if (use == OwnFileUse::kLock && (info.st_mode & S_IWUSR) == 0) {
            return SystemError(win32_error::kAccessDenied);
        }
        return std::nullopt;
    }

    Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) override {
        struct stat one {};
        struct stat two {};
        const std::string firstNative = NativePath(first);
        const std::string secondNative = NativePath(second);
        if (stat(firstNative.c_str(), &one) != 0) return ErrorFromErrno(errno, firstNative);
        if (stat(secondNative.c_str(), &two) != 0) return ErrorFromErrno(errno, secondNative);
        // An inode number is unique only within its device, so both must match. stat follows
        // links, so a folder and a link to it count as the same.
        return one.st_dev == two.st_dev && one.st_ino == two.st_ino;
    }

    // An open file never stops a rename here.
    Status CheckNotInUse(const std::wstring&) override { return std::nullopt; }

    Result<FileFacts> FactsOf(const std::wstring& path) override {
        const std::string native = NativePath(path);
        struct stat info {};
        if (lstat(native.c_str(), &info) != 0) {
            // ENOTDIR means that a part of the path before the last name is a file, so nothing can
            // stand at the path; both cases give the default facts, kMissing.
            if (errno == ENOENT || errno == ENOTDIR) return FileFacts{};
            return ErrorFromErrno(errno, native);
        }
        if (!S_ISREG(info.st_mode)) return FileFacts{EntryKind::kOther, 0, 0};
        return FactsOfFile(info);
    }

    Result<std::vector<std::wstring>> FindFiles(const std::wstring& folder,
                                                const std::wstring& prefix,
                                                const std::wstring& suffix) override {
        const std::string native = NativePath(folder);
        DIR* directory = opendir(native.c_str());
        if (directory == nullptr) return ErrorFromErrno(errno, native);
        std::vector<std::wstring> names;
        while (const dirent* entry = readdir(directory)) {
            const std::wstring name = utf8::Decode(entry->d_name);
            if (!HasAffixes(name, prefix, suffix)) continue;
            // The name is appended as it is, so `folder` has to end in a separator. The affixes
            // are tested first, so that only matching names cost a look at the file; one that has
            // vanished since it was listed comes back as kMissing and is left out.
            auto kind = KindOf(folder + name);
            if (kind.ok() && kind.value() == EntryKind::kFile) names.push_back(name);
        }
        closedir(directory);
        return names;
    }

    Result<std::unique_ptr<FolderReader>> OpenFolder(const std::wstring& folder) override {
        const std::string native = NativePath(folder);
        DIR* directory = opendir(native.c_str());
        if (directory == nullptr) return ErrorFromErrno(errno, native);
        // The reader takes over the open directory and closes it when it is destroyed.
        return std::unique_ptr<FolderReader>(new PosixFolderReader(directory, native));
    }

    // Opens or creates the file, locks it, and then makes sure that it still has its name. Without
    // O_EXCL, a file left behind by a run that was killed is taken over, since its lock ended with
    // that process; what counts is the lock, not that the file exists.
    Result<std::unique_ptr<FolderLock>> TryLock(const std::wstring& path) override {
        const std::string native = NativePath(path);
        for (;;) {
            // Never through a link: its target is no lock file of this folder.
            Descriptor file(::open(native.c_str(),
                                   O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
            if (file.get() < 0) return ErrorFromErrno(errno, native);
            struct stat info {};
            if (fstat(file.get(), &info) != 0) return ErrorFromErrno(errno, native);
            if (!S_ISREG(info.st_mode)) return NotARegularFileError();
            if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) return ErrorFromErrno(errno, native);
            // When the name has moved on, the descriptor closes at the end of this round, which
            // drops the useless lock, and the next round opens or creates the file that has the
            // name then.
            if (IsLockedFileStillNamed(file.get(), native)) {
                return std::unique_ptr<FolderLock>(new PosixFolderLock(file.Release(), native));
            }
        }
    }

    // Puts the current folder in front and turns the separators: in "/home/t", the path "a\b"
    // becomes "\home\t\a\b". "." and ".." stay in the result as they are, and a path that is
    // already full is returned unchanged.
    Result<std::wstring> FullPath(const std::wstring& path) override {
        if (IsFullPath(path)) return path;
        std::string current(4096, '\0');
        if (getcwd(current.data(), current.size()) == nullptr) {
            return ErrorFromErrno(errno, current);
        }
        // Cuts the buffer at the terminating NUL; otherwise the unused rest of it would end up
        // inside the path.
        current.resize(current.find('\0'));
        std::wstring full = utf8::Decode(current) + L"/" + path;
        for (wchar_t& character : full) {
            if (character == L'/') character = L'\\';
        }
        return full;
    }

    // A leading separator of either kind is enough, as there are no drives here; an empty path is
    // not full.
    bool IsFullPath(const std::wstring& path) override {
        return !path.empty() && IsSeparator(path.front());
    }
};

}  // namespace

// The Windows source defines the same function, so a program links one of the two, and callers
// know only the interface.
std::unique_ptr<FileSystem> CreateSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace tarnwick
