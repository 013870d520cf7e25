// The native file layer for the unit tests. It takes Windows paths, turns "\" into "/" here
// and nowhere else, and reports errno as the Win32 code that Windows gives in that case.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"
#include "platform/utf8.h"

namespace tarnwick {
namespace {

std::string NativePath(const std::wstring& path) {
    std::string native = utf8::Encode(path).value_or(std::string());
    for (char& character : native) {
        if (character == '\\') character = '/';
    }
    return native;
}

bool ParentExists(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    struct stat info {};
    return stat(path.substr(0, slash == 0 ? 1 : slash).c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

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

class Descriptor {
  public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(); }

    int get() const { return descriptor_; }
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

class PosixInputFile final : public InputFile {
  public:
    PosixInputFile(int descriptor, std::string path)
        : descriptor_(descriptor), path_(std::move(path)) {}

    Result<std::size_t> Read(char* buffer, std::size_t capacity) override {
        for (;;) {
            const ssize_t count = ::read(descriptor_.get(), buffer, capacity);
            if (count >= 0) return static_cast<std::size_t>(count);
            if (errno != EINTR) return ErrorFromErrno(errno, path_);
        }
    }

  private:
    Descriptor descriptor_;
    std::string path_;
};

class PosixOutputFile final : public OutputFile {
  public:
    PosixOutputFile(int descriptor, std::string path)
        : descriptor_(descriptor), path_(std::move(path)) {}

    Status Write(std::string_view bytes) override {
        return WriteAll(descriptor_.get(), bytes, path_);
    }

    Status Flush() override {
        if (::fsync(descriptor_.get()) != 0 && errno != EINVAL) return ErrorFromErrno(errno, path_);
        return std::nullopt;
    }

    Status Close() override {
        const int descriptor = descriptor_.Release();
        if (descriptor < 0) return std::nullopt;
        if (::close(descriptor) != 0) return ErrorFromErrno(errno, path_);
        return std::nullopt;
    }

  private:
    Descriptor descriptor_;
    std::string path_;
};

class PosixFileSystem final : public FileSystem {
  public:
    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override {
        const std::string native = NativePath(path);
        const int descriptor = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return ErrorFromErrno(errno, native);
        struct stat info {};
        if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(descriptor);
            return SystemError(win32_error::kAccessDenied);
        }
        return std::unique_ptr<InputFile>(new PosixInputFile(descriptor, native));
    }

    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override {
        const std::string native = NativePath(path);
        const int descriptor =
            ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor < 0) return ErrorFromErrno(errno, native);
        return std::unique_ptr<OutputFile>(new PosixOutputFile(descriptor, native));
    }

    Status CopyWholeFile(const std::wstring& source, const std::wstring& target) override {
        auto input = OpenForReading(source);
        if (!input.ok()) return input.error();
        const std::string native = NativePath(target);
        Descriptor output(::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (output.get() < 0) return ErrorFromErrno(errno, native);
        std::string buffer(1 << 20, '\0');
        for (;;) {
            auto count = input.value()->Read(buffer.data(), buffer.size());
            if (!count.ok()) return count.error();
            if (count.value() == 0) break;
            if (auto failure = WriteAll(output.get(), {buffer.data(), count.value()}, native)) {
                return failure;
            }
        }
        if (::close(output.Release()) != 0) return ErrorFromErrno(errno, native);
        return std::nullopt;
    }

    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override {
        const std::string from = NativePath(complete);
        const std::string to = NativePath(final);
        struct stat info {};
        if (stat(to.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0) {
            return SystemError(win32_error::kAccessDenied);
        }
        if (::rename(from.c_str(), to.c_str()) != 0) return ErrorFromErrno(errno, to);
        return std::nullopt;
    }

    Status RemoveFile(const std::wstring& path) override {
        const std::string native = NativePath(path);
        if (::unlink(native.c_str()) != 0) return ErrorFromErrno(errno, native);
        return std::nullopt;
    }

    Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) override {
        struct stat one {};
        struct stat two {};
        const std::string firstNative = NativePath(first);
        const std::string secondNative = NativePath(second);
        if (stat(firstNative.c_str(), &one) != 0) return ErrorFromErrno(errno, firstNative);
        if (stat(secondNative.c_str(), &two) != 0) return ErrorFromErrno(errno, secondNative);
        return one.st_dev == two.st_dev && one.st_ino == two.st_ino;
    }
};

}  // namespace

std::unique_ptr<FileSystem> CreateSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace tarnwick
