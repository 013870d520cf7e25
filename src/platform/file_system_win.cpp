#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/background_flush_win.h"
#include "platform/file_system.h"
#include "platform/input_file_win.h"
#include "platform/unique_handle_win.h"
#include "platform/windows_path.h"

namespace tarnwick {
namespace {

Error LastError() { return SystemError(GetLastError()); }
}  // namespace

Result<std::size_t> Win32InputFile::Read(char* buffer, std::size_t capacity) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(capacity, std::numeric_limits<DWORD>::max()));
    DWORD count = 0;
    if (!ReadFile(file_.get(), buffer, chunk, &count, nullptr)) return LastError();
    return static_cast<std::size_t>(count);
}

Result<FileFacts> Win32InputFile::Facts() {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file_.get(), &information)) return LastError();
    return FileFacts{EntryKind::kFile,
                     (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow,
                     (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                         information.ftLastWriteTime.dwLowDateTime};
}

namespace {

// How much of a file being written goes to the medium at a time while the rest is written.
// Small enough that the last part, which is waited for, is short; large enough that a file
// on the network is flushed in few requests.
constexpr std::uint64_t kFlushEvery = 16u << 20;

// Puts what it writes on the medium as it goes (BackgroundFlush), so that Flush waits only
// for the last part of a large file.
class Win32OutputFile final : public OutputFile {
  public:
    explicit Win32OutputFile(UniqueFile file)
        : file_(std::move(file)), flush_(file_.get(), kFlushEvery) {}

    Status Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const DWORD chunk = static_cast<DWORD>(
                std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
            DWORD written = 0;
            if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr)) {
                return LastError();
            }
            bytes.remove_prefix(written);
            written_ += written;
        }
        flush_.Written(written_);
        return std::nullopt;
    }

    Status Flush() override { return flush_.Finish(); }

    Status Close() override {
        if (!file_) return std::nullopt;
        flush_.Wait();
        if (!CloseHandle(file_.release())) return LastError();
        return std::nullopt;
    }

  private:
    UniqueFile file_;
    BackgroundFlush flush_;  // after file_: gone, and its flush waited for, before file_ closes
    std::uint64_t written_ = 0;
};

// Folders, devices and links are no files that Tarnwick may replace or copy.
constexpr DWORD kNotAFile =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Every path reaches the system through this: a long one in the form that Windows accepts
// at any length.
std::wstring ForCall(const std::wstring& path) { return PathForFileCalls(path); }

// The most characters an answer with a path can need: the longest path, its prefix and NUL.
constexpr DWORD kLargestPathBuffer = kLongestWindowsPath + 16;

// The path the system resolves an open file or folder to. A buffer that is too short gets
// the size the answer asks for; some systems (Wine) answer "more data" instead, and the
// buffer grows up to the longest path. Fails with ERROR_MORE_DATA where the system cannot
// name a long path at all.
Result<std::wstring> FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            const DWORD error = GetLastError();
            if (error != ERROR_MORE_DATA && error != ERROR_INSUFFICIENT_BUFFER) {
                return SystemError(error);
            }
            if (path.size() >= kLargestPathBuffer) return SystemError(ERROR_MORE_DATA);
            path.resize(std::min<std::size_t>(path.size() * 2, kLargestPathBuffer));
            continue;
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (length > kLargestPathBuffer) return SystemError(ERROR_MORE_DATA);
        path.resize(length);
    }
}

// Where an open file or folder lies, as the serial number of its volume and its path within
// the volume: what a handle tells where the system cannot give its final path.
Result<std::wstring> VolumeAndPath(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION identity{};
    if (!GetFileInformationByHandle(handle, &identity)) return LastError();
    std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t));
    for (;;) {
        if (GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(),
                                         static_cast<DWORD>(buffer.size()))) {
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_MORE_DATA && error != ERROR_INSUFFICIENT_BUFFER) {
            return SystemError(error);
        }
        const std::size_t largest = sizeof(FILE_NAME_INFO) + kLargestPathBuffer * sizeof(wchar_t);
        if (buffer.size() >= largest) return SystemError(ERROR_MORE_DATA);
        buffer.resize(std::min(buffer.size() * 2, largest));
    }
    const auto* name = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
    return std::to_wstring(identity.dwVolumeSerialNumber) + L':' +
           std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t));
}

// The final paths of two open handles, for comparing them: both by FinalPath, or, where the
// system cannot name one of them so, both by VolumeAndPath.
Result<std::pair<std::wstring, std::wstring>> ComparablePaths(HANDLE first, HANDLE second) {
    using Locate = Result<std::wstring> (*)(HANDLE);
    for (const Locate locate : {FinalPath, VolumeAndPath}) {
        auto one = locate(first);
        auto two = one.ok() ? locate(second) : Result<std::wstring>(one.error());
        if (one.ok() && two.ok()) return std::pair{one.value(), two.value()};
        if (two.error().code != ERROR_MORE_DATA) return two.error();
    }
    return SystemError(ERROR_MORE_DATA);
}

bool IsUnsupported(DWORD error) {
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_INVALID_PARAMETER;
}

// A regular file's data: no folder, device or pipe, and no reparse point (on Windows a link
// or a junction opened as itself).
Status CheckRegularFile(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK) return NotARegularFileError();
    FILE_ATTRIBUTE_TAG_INFO information{};
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &information,
                                      sizeof information)) {
        return LastError();
    }
    if ((information.FileAttributes & kNotAFile) != 0) return NotARegularFileError();
    return std::nullopt;
}

// Whether the file open as `file` is a regular file that stands at `path` itself. Under Wine
// a Unix symbolic link shows as a plain file, with the attributes, file identity and link
// count of its target; only the final path of the handle tells where it leads. A file stands
// at `path` when its final path is its folder's final path and its name.
Status CheckPlainFileAt(HANDLE file, const std::wstring& path) {
    if (auto failure = CheckRegularFile(file)) return failure;
    const std::size_t nameStart = path.find_last_of(L'\\') + 1;
    const std::wstring folderPath = path.substr(0, nameStart);
    UniqueFile folder(CreateFileW(ForCall(folderPath).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return LastError();
    auto finalPaths = ComparablePaths(folder.get(), file);
    // A file system that cannot name a handle's path has no links beyond those the
    // attributes show.
    if (!finalPaths.ok()) {
        if (IsUnsupported(finalPaths.error().code)) return std::nullopt;
        return finalPaths.error();
    }
    const auto& [folderFinal, fileFinal] = finalPaths.value();
    std::wstring expected = folderFinal;
    if (expected.empty() || expected.back() != L'\\') expected += L'\\';
    expected += path.substr(nameStart);
    if (!IsSameFileName(fileFinal, expected)) return NotARegularFileError();
    return std::nullopt;
}

// Opens a name of Tarnwick's own as itself, never what a link there leads to, and checks
// that it is a plain regular file.
Result<UniqueFile> OpenOwnFile(const std::wstring& path, DWORD access) {
    // A look alone opens a folder too, to tell what it is; backup semantics would let an open
    // for deletion pass where a deletion fails.
    const DWORD folders = access == FILE_READ_ATTRIBUTES ? FILE_FLAG_BACKUP_SEMANTICS : 0;
    UniqueFile file(CreateFileW(ForCall(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | folders, nullptr));
    if (!file) return LastError();
    if (auto failure = CheckPlainFileAt(file.get(), path)) return *failure;
    return file;
}

Status ClearReadOnly(HANDLE file) {
    FILE_BASIC_INFO information{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &information, sizeof information)) {
        return LastError();
    }
    if ((information.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) return std::nullopt;
    information.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (information.FileAttributes == 0) information.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Times of 0 stay as they are.
    information.CreationTime.QuadPart = 0;
    information.LastAccessTime.QuadPart = 0;
    information.LastWriteTime.QuadPart = 0;
    information.ChangeTime.QuadPart = 0;
    if (!SetFileInformationByHandle(file, FileBasicInfo, &information, sizeof information)) {
        return LastError();
    }
    return std::nullopt;
}

// What removing a file of Tarnwick's own needs: its read-only attribute may have to go first.
constexpr DWORD kRemovalAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

// The file goes when its last handle closes, also when the process is killed.
Status DeleteWhenClosed(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
        return LastError();
    }
    return std::nullopt;
}

// Opens the lock file for this process alone: an earlier one as it stands, never a link's
// target, or a new one. A link that leads nowhere is no file to open and none to create (a
// creation would create its target).
Result<UniqueFile> OpenLockFile(const std::wstring& path) {
    constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
    for (const DWORD disposition : {OPEN_EXISTING, CREATE_NEW, OPEN_EXISTING}) {
        UniqueFile file(CreateFileW(
            ForCall(path).c_str(), kAccess, 0, nullptr, disposition,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT,
            nullptr));
        if (file) return file;
        const DWORD error = GetLastError();
        const bool goOn =
            disposition == CREATE_NEW ? error == ERROR_FILE_EXISTS : error == ERROR_FILE_NOT_FOUND;
        if (!goOn) return SystemError(error);
    }
    return NotARegularFileError();
}

class Win32FolderLock final : public FolderLock {
  public:
    explicit Win32FolderLock(UniqueFile file) : file_(std::move(file)) {}

  private:
    UniqueFile file_;
};

// Large enough that a copy over the network moves data in few requests, small enough to
// report progress and notice a cancel several times a second on a slow link.
constexpr DWORD kCopyChunk = 1 << 20;

Status CopyContents(HANDLE source, HANDLE target, const CopyProgress& progress,
                    BackgroundFlush& flush) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(source, &size)) return LastError();
    const auto total = static_cast<std::uint64_t>(size.QuadPart);
    std::vector<char> buffer(kCopyChunk);
    for (std::uint64_t copied = 0;;) {
        if (progress && !progress(copied, total)) return CancelledError();
        DWORD count = 0;
        if (!ReadFile(source, buffer.data(), kCopyChunk, &count, nullptr)) return LastError();
        if (count == 0) return std::nullopt;
        for (DWORD done = 0; done < count;) {
            DWORD written = 0;
            if (!WriteFile(target, buffer.data() + done, count - done, &written, nullptr)) {
                return LastError();
            }
            done += written;
        }
        copied += count;
        flush.Written(copied);
    }
}

// A file that someone reads without sharing its deletion (an updater copying the installer)
// cannot be replaced. Asking first gives that reader's sharing violation before anything is
// carried over; the handle is closed again before the replace.
Status CheckReplaceable(const std::wstring& path) {
    UniqueFile file(CreateFileW(ForCall(path).c_str(), DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (!file) return LastError();
    return std::nullopt;
}

using UniqueSecurityDescriptor = UniqueAny<LocalMemoryTraits<PSECURITY_DESCRIPTOR>>;

// A file's own access rules: its DACL, protected from inheritance or not, and the same as
// text to compare.
struct AccessRules {
    UniqueSecurityDescriptor descriptor;
    PACL dacl = nullptr;  // within `descriptor`
    bool isProtected = false;
    std::wstring text;
};

Result<AccessRules> ReadAccessRules(const std::wstring& path) {
    AccessRules rules;
    const DWORD error =
        GetNamedSecurityInfoW(ForCall(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &rules.dacl, nullptr, rules.descriptor.put());
    if (error != ERROR_SUCCESS) return SystemError(error);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(rules.descriptor.get(), &control, &revision)) {
        return LastError();
    }
    rules.isProtected = (control & SE_DACL_PROTECTED) != 0;
    UniqueLocalText text;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            rules.descriptor.get(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, text.put(),
            nullptr)) {
        return LastError();
    }
    rules.text = text.get();
    return rules;
}

// What the earlier file of a name passes on to the file that replaces it, as ReplaceFileW
// does: its own access rules. Some file systems keep no rules but map them (Wine to the Unix
// mode, where any set of allow rules reads back as group-writable and executable; some
// servers likewise): rules that the new file has already are not set again, and set ones are
// read back, so that the new file never takes the name with rules other than the earlier
// file's.
Status GiveAccessRules(const std::wstring& earlier, const std::wstring& later) {
    auto wanted = ReadAccessRules(earlier);
    if (!wanted.ok()) return wanted.error();
    auto created = ReadAccessRules(later);
    if (!created.ok()) return created.error();
    if (created.value().text == wanted.value().text) return std::nullopt;
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (wanted.value().isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                    : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD error = SetNamedSecurityInfoW(ForCall(later).data(), SE_FILE_OBJECT, what, nullptr,
                                              nullptr, wanted.value().dacl, nullptr);
    if (error != ERROR_SUCCESS) return SystemError(error);
    auto given = ReadAccessRules(later);
    if (!given.ok()) return given.error();
    if (given.value().text != wanted.value().text) return AccessNotKeptError();
    return std::nullopt;
}

// Whether the earlier file at a final name is one that is never replaced: a folder (or
// anything else that is no file), or a read-only file, which counts as protected.
bool IsProtected(DWORD attributes) {
    return (attributes & (kNotAFile | FILE_ATTRIBUTE_READONLY)) != 0;
}

// The earlier file's attributes that the file replacing it keeps, as ReplaceFileW does.
Status CarryOverAttributes(const std::wstring& later, DWORD attributes) {
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept != 0 && !SetFileAttributesW(ForCall(later).c_str(), kept)) return LastError();
    return std::nullopt;
}

Result<BY_HANDLE_FILE_INFORMATION> FolderIdentity(const std::wstring& folder) {
    UniqueFile handle(CreateFileW(ForCall(folder).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return LastError();
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.get(), &information)) return LastError();
    return information;
}

// Whether what stands at `path` is a pipe or a device, no file on a disk. Under Wine a FIFO
// or a Unix link to a device (/dev/zero) has no attributes (ERROR_INVALID_PARAMETER), yet
// opens for a look at what it is.
bool IsPipeOrDevice(const std::wstring& path) {
    const UniqueFile file(
        CreateFileW(ForCall(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file && GetFileType(file.get()) != FILE_TYPE_DISK;
}

// Opens a regular file for reading, sharing it as `sharing` says.
Result<std::unique_ptr<InputFile>> OpenRegularFile(const std::wstring& path, DWORD sharing) {
    UniqueFile file(CreateFileW(ForCall(path).c_str(), GENERIC_READ, sharing, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return LastError();
    if (auto failure = CheckRegularFile(file.get())) return *failure;
    return std::unique_ptr<InputFile>(new Win32InputFile(std::move(file)));
}

// Lists a folder through one search and opens its files as they stand at their names. The
// folder's final path is asked for once: each file's own final path must be it and the file's
// name, so that a link (which Wine shows as a plain file) is never read through.
class Win32FolderReader final : public FolderReader {
  public:
    Win32FolderReader(std::wstring folder, std::wstring folderFinal)
        : folder_(std::move(folder)), folderFinal_(std::move(folderFinal)) {}

    Result<std::optional<FolderEntry>> Next() override {
        for (;;) {
            WIN32_FIND_DATAW entry{};
            if (!search_) {
                search_.reset(FindFirstFileExW(PathForFileCalls(folder_, L"*").c_str(),
                                               FindExInfoBasic, &entry, FindExSearchNameMatch,
                                               nullptr, FIND_FIRST_EX_LARGE_FETCH));
                if (!search_) {
                    const DWORD error = GetLastError();
                    if (error == ERROR_FILE_NOT_FOUND) return std::optional<FolderEntry>();
                    return SystemError(error);
                }
            } else if (!FindNextFileW(search_.get(), &entry)) {
                const DWORD error = GetLastError();
                if (error == ERROR_NO_MORE_FILES) return std::optional<FolderEntry>();
                return SystemError(error);
            }
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const bool isFile = (entry.dwFileAttributes & kNotAFile) == 0;
            return std::optional<FolderEntry>(FolderEntry{
                name, isFile ? EntryKind::kFile : EntryKind::kOther,
                isFile ? (std::uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow : 0});
        }
    }

    Result<std::unique_ptr<InputFile>> OpenFile(const std::wstring& name) override {
        UniqueFile file(CreateFileW(
            ForCall(folder_ + name).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file) return LastError();
        if (auto failure = CheckRegularFile(file.get())) return *failure;
        if (!folderFinal_.empty()) {
            auto fileFinal = FinalPath(file.get());
            if (!fileFinal.ok()) return fileFinal.error();
            if (!IsSameFileName(fileFinal.value(), folderFinal_ + name)) {
                return NotARegularFileError();
            }
        }
        return std::unique_ptr<InputFile>(new Win32InputFile(std::move(file)));
    }

  private:
    std::wstring folder_;
    std::wstring folderFinal_;  // ends in "\"; empty where the file system names no paths
    UniqueFind search_;
};

class Win32FileSystem final : public FileSystem {
  public:
    Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) override {
        return OpenRegularFile(path, kShareAll);
    }

    Result<std::unique_ptr<InputFile>> OpenForCopying(const std::wstring& path) override {
        return OpenRegularFile(path, FILE_SHARE_READ);
    }

    Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) override {
        UniqueFile file(CreateFileW(ForCall(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return LastError();
        return std::unique_ptr<OutputFile>(new Win32OutputFile(std::move(file)));
    }

    Result<std::unique_ptr<OutputFile>> CreateTransientFile(const std::wstring& path) override {
        UniqueFile file(CreateFileW(ForCall(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr));
        if (!file) return LastError();
        return std::unique_ptr<OutputFile>(new Win32OutputFile(std::move(file)));
    }

    // A loop of its own rather than CopyFileExW: its progress and cancel behave alike on
    // every system, and the copy is on the medium before anyone moves it into place.
    Status CopyWholeFile(InputFile& source, const std::wstring& target,
                         const CopyProgress& progress) override {
        const HANDLE input = HandleOf(source);
        if (input == INVALID_HANDLE_VALUE) return SystemError(ERROR_INVALID_HANDLE);
        UniqueFile output(CreateFileW(ForCall(target).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!output) return LastError();
        BackgroundFlush flush(output.get(), kFlushEvery);
        if (auto failure = CopyContents(input, output.get(), progress, flush)) {
            return failure;
        }
        // The copy keeps the source's last-write time, as a copy by Explorer does.
        FILETIME lastWrite{};
        if (!GetFileTime(input, nullptr, nullptr, &lastWrite) ||
            !SetFileTime(output.get(), nullptr, nullptr, &lastWrite)) {
            return LastError();
        }
        if (auto failure = flush.Finish()) return failure;
        if (!CloseHandle(output.release())) return LastError();
        return std::nullopt;
    }

    Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) override {
        const DWORD attributes = GetFileAttributesW(ForCall(final).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!MoveFileExW(ForCall(complete).c_str(), ForCall(final).c_str(),
                             MOVEFILE_WRITE_THROUGH)) {
                return LastError();
            }
            return std::nullopt;
        }
        if (IsProtected(attributes)) return SystemError(ERROR_ACCESS_DENIED);
        if (auto failure = CheckReplaceable(final)) return failure;
        // One rename over the earlier file, so that a reader always finds the earlier file or
        // the new one under the name (Wine's ReplaceFileW moves the earlier file aside first).
        if (auto failure = GiveAccessRules(final, complete)) return failure;
        if (auto failure = CarryOverAttributes(complete, attributes)) return failure;
        if (!MoveFileExW(ForCall(complete).c_str(), ForCall(final).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            // The earlier file passed the check above: refused now, it is open, by a reader
            // that lets others delete it or by one that came since.
            const DWORD error = GetLastError();
            return SystemError(error == ERROR_ACCESS_DENIED ? ERROR_SHARING_VIOLATION : error);
        }
        return std::nullopt;
    }

    Status CarryOverAccess(const std::wstring& complete, const std::wstring& final) override {
        const DWORD attributes = GetFileAttributesW(ForCall(final).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
            return SystemError(error);
        }
        // Refused as MoveIntoPlace would refuse it, before its rules are looked at.
        if (IsProtected(attributes)) return SystemError(ERROR_ACCESS_DENIED);
        return GiveAccessRules(final, complete);
    }

    Status RemoveFile(const std::wstring& path) override {
        auto file = OpenOwnFile(path, kRemovalAccess);
        if (!file.ok()) return file.error();
        if (auto failure = ClearReadOnly(file.value().get())) return failure;
        return DeleteWhenClosed(file.value().get());
    }

    Status CheckOwnFile(const std::wstring& path, OwnFileUse use) override {
        auto file = OpenOwnFile(path, use == OwnFileUse::kRemoval ? DELETE | FILE_READ_ATTRIBUTES
                                                                  : FILE_READ_ATTRIBUTES);
        if (!file.ok()) {
            const std::uint32_t code = file.error().code;
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
            return file.error();
        }
        if (use != OwnFileUse::kLock) return std::nullopt;
        FILE_BASIC_INFO information{};
        if (!GetFileInformationByHandleEx(file.value().get(), FileBasicInfo, &information,
                                          sizeof information)) {
            return LastError();
        }
        if ((information.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return SystemError(ERROR_ACCESS_DENIED);
        }
        return std::nullopt;
    }

    Status CheckNotInUse(const std::wstring& path) override {
        Status failure = CheckReplaceable(path);
        if (failure &&
            (failure->code == ERROR_FILE_NOT_FOUND || failure->code == ERROR_PATH_NOT_FOUND)) {
            return std::nullopt;
        }
        return failure;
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

    Result<FileFacts> FactsOf(const std::wstring& path) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(ForCall(path).c_str(), GetFileExInfoStandard, &data)) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                return FileFacts{};
            }
            if (IsPipeOrDevice(path)) return FileFacts{EntryKind::kOther, 0, 0};
            return SystemError(error);
        }
        if ((data.dwFileAttributes & kNotAFile) != 0) return FileFacts{EntryKind::kOther, 0, 0};
        return FileFacts{EntryKind::kFile,
                         (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                         (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                             data.ftLastWriteTime.dwLowDateTime};
    }

    Result<std::vector<std::wstring>> FindFiles(const std::wstring& folder,
                                                const std::wstring& prefix,
                                                const std::wstring& suffix) override {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry{};
        UniqueFind search(FindFirstFileExW(PathForFileCalls(folder, prefix + L"*" + suffix).c_str(),
                                           FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                           0));
        if (!search) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND) return names;
            return SystemError(error);
        }
        do {
            // The pattern also matches short 8.3 names; only the long name counts.
            const std::wstring name = entry.cFileName;
            if ((entry.dwFileAttributes & kNotAFile) == 0 && HasAffixes(name, prefix, suffix)) {
                names.push_back(name);
            }
        } while (FindNextFileW(search.get(), &entry));
        const DWORD error = GetLastError();
        if (error != ERROR_NO_MORE_FILES) return SystemError(error);
        return names;
    }

    Result<std::unique_ptr<FolderReader>> OpenFolder(const std::wstring& folder) override {
        UniqueFile handle(CreateFileW(ForCall(folder).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!handle) return LastError();
        auto final = FinalPath(handle.get());
        std::wstring folderFinal;
        if (final.ok()) {
            folderFinal = final.value();
            if (folderFinal.empty() || folderFinal.back() != L'\\') folderFinal += L'\\';
        } else if (!IsUnsupported(final.error().code)) {
            return final.error();
        }
        return std::unique_ptr<FolderReader>(new Win32FolderReader(folder, folderFinal));
    }

    Result<std::unique_ptr<FolderLock>> TryLock(const std::wstring& path) override {
        // No sharing: any other open fails, also from another machine through the server.
        // Deleted when closed, once it is known to be the lock file itself: the system
        // removes it when the handle goes, also when the process is killed.
        auto file = OpenLockFile(path);
        if (!file.ok()) return file.error();
        if (auto failure = CheckPlainFileAt(file.value().get(), path)) return *failure;
        if (auto failure = DeleteWhenClosed(file.value().get())) return *failure;
        return std::unique_ptr<FolderLock>(new Win32FolderLock(std::move(file.value())));
    }

    Result<std::wstring> FullPath(const std::wstring& path) override {
        std::wstring full(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()),
                                                  full.data(), nullptr);
            if (length == 0) return LastError();
            if (length < full.size()) {
                full.resize(length);
                return full;
            }
            full.resize(length);
        }
    }

    bool IsFullPath(const std::wstring& path) override { return IsFullWindowsPath(path); }
};

}  // namespace

std::unique_ptr<FileSystem> CreateSystemFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace tarnwick
