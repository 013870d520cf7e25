#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/file_system.h"
#include "platform/unique_handle_win.h"

namespace tarnwick {
namespace {

Error LastError() { return SystemError(GetLastError()); }

class Win32InputFile final : public InputFile {
  public:
    explicit Win32InputFile(UniqueFile file) : file_(std::move(file)) {}

    Result<std::size_t> Read(char* buffer, std::size_t capacity) override {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(capacity, std::numeric_limits<DWORD>::max()));
        DWORD count = 0;
        if (!ReadFile(file_.get(), buffer, chunk, &count, nullptr)) return LastError();
        return static_cast<std::size_t>(count);
    }

  private:
    UniqueFile file_;
};

class Win32OutputFile final : public OutputFile {
  public:
    explicit Win32OutputFile(UniqueFile file) : file_(std::move(file)) {}

    Status Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const DWORD chunk = static_cast<DWORD>(
                std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
            DWORD written = 0;
            if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr)) {
                return LastError();
            }
            bytes.remove_prefix(written);
        }
        return std::nullopt;
    }

    Status Flush() override {
        if (!FlushFileBuffers(file_.get())) return LastError();
        return std::nullopt;
    }

    Status Close() override {
        if (!file_) return std::nullopt;
        if (!CloseHandle(file_.release())) return LastError();
        return std::nullopt;
    }

  private:
    UniqueFile file_;
};

bool IsReadOnlyFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

Result<BY_HANDLE_FILE_INFORMATION> FolderIdentity(const std::wstring& folder) {
    UniqueFile handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return LastError();
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.get(), &information)) return LastError();
    return information;
}

class Win32FileSystem final : public FileSystem {
  public:
    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override {
        UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file) return LastError();
        return std::unique_ptr<InputFile>(new Win32InputFile(std::move(file)));
    }

    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override {
        UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return LastError();
        return std::unique_ptr<OutputFile>(new Win32OutputFile(std::move(file)));
    }

    Status CopyWholeFile(const std::wstring& source, const std::wstring& target) override {
        if (!CopyFileExW(source.c_str(), target.c_str(), nullptr, nullptr, nullptr, 0)) {
            return LastError();
        }
        return std::nullopt;
    }

    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override {
        if (GetFileAttributesW(final.c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (!MoveFileExW(complete.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH)) {
                return LastError();
            }
            return std::nullopt;
        }
        if (IsReadOnlyFile(final)) return SystemError(ERROR_ACCESS_DENIED);
        if (!ReplaceFileW(final.c_str(), complete.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                          nullptr, nullptr)) {
            return LastError();
        }
        return std::nullopt;
    }

    Status RemoveFile(const std::wstring& path) override {
        if (!DeleteFileW(path.c_str())) return LastError();
        return std::nullopt;
    }

    Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) override {
        auto one = FolderIdentity(first);
        if (!one.ok()) return one.error();
        auto two = FolderIdentity(second);
        if (!two.ok()) return two.error();
        return one.value().dwVolumeSerialNumber == two.value().dwVolumeSerialNumber &&
               one.value().nFileIndexHigh == two.value().nFileIndexHigh &&
               one.value().nFileIndexLow == two.value().nFileIndexLow;
    }
};

}  // namespace

std::unique_ptr<FileSystem> CreateSystemFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace tarnwick
