// The file operations Tarnwick needs, behind an interface so that tests can fail any of them.
// Paths are Windows paths with "\" as separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace tarnwick {

class OutputFile {
  public:
    // Closes the file if Close was not called; a failure there goes unreported.
    virtual ~OutputFile() = default;
    virtual Status Write(std::string_view bytes) = 0;
    // Waits until what was written is on the medium.
    virtual Status Flush() = 0;
    // Closes; after it the object only awaits destruction.
    virtual Status Close() = 0;
};

// What stands at a path: nothing, a regular file, or something else (a folder, a device,
// a link), which Tarnwick never replaces or copies.
enum class EntryKind { kMissing, kFile, kOther };

// What a cheap look at a path tells: its kind and, for a file, its size and the time of its
// last write, in units of 100 ns from an epoch of the system's (only ever compared with
// another such time).
struct FileFacts {
    EntryKind kind = EntryKind::kMissing;
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
};

class InputFile {
  public:
    virtual ~InputFile() = default;
    // Reads up to `capacity` bytes; 0 means the end of the file.
    virtual Result<std::size_t> Read(char* buffer, std::size_t capacity) = 0;
    // Size and last-write time of the file that is open (kind kFile), as FileSystem::FactsOf
    // tells them of a name: whatever stands at the file's name meanwhile, they describe the
    // bytes that this file reads.
    virtual Result<FileFacts> Facts() = 0;
    // The file as the system layer opened it: a file that wraps another to add behaviour
    // (a test's injected faults) hands on the one it wraps, so that whatever needs the
    // system's own file (the signature check) finds it.
    virtual InputFile& Opened() { return *this; }
};

// What is to be done with a file under a name of Tarnwick's own (the lock file, a temporary
// file), for CheckOwnFile.
enum class OwnFileUse {
    kAny,      // only what stands there: a look that no run holding the file notices
    kLock,     // the same, and it is not read-only, as the lock is opened for writing
    kRemoval,  // the same, and it can be opened for deletion now
};

// Told during a copy how many bytes of how many are copied; returning false stops the copy.
using CopyProgress = std::function<bool(std::uint64_t copied, std::uint64_t total)>;

// One name in a folder's listing, and what the listing tells of it.
struct FolderEntry {
    std::wstring name;
    EntryKind kind = EntryKind::kFile;  // kFile or kOther
    std::uint64_t size = 0;             // of a file
};

// A folder open for reading its files one by one, in bounded memory however many it holds.
// The listing reads the folder as it goes: a file added or removed meanwhile may or may not
// be seen.
class FolderReader {
  public:
    virtual ~FolderReader() = default;
    // The next entry other than "." and ".."; nothing after the last one.
    virtual Result<std::optional<FolderEntry>> Next() = 0;
    // Opens the file `name` of this folder for reading, sharing it with everyone, as it
    // stands at its name: a link there is never followed, and it, a folder, a device or a pipe
    // fails with own_error::kNotAFile.
    virtual Result<std::unique_ptr<InputFile>> OpenFile(const std::wstring& name) = 0;
};

// An exclusive lock on a folder, held until the object is destroyed or its process ends.
class FolderLock {
  public:
    virtual ~FolderLock() = default;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Opens a regular file for reading, sharing it with everyone: a publisher may replace it
    // meanwhile. Anything else (a folder, a device, a pipe) fails with own_error::kNotAFile,
    // so that no read goes on without end.
    virtual Result<std::unique_ptr<InputFile>> OpenForReading(const std::wstring& path) = 0;
    // The same for a file whose bytes are copied as they stand: nobody may write it meanwhile,
    // so that the copy is one state of the file.
    virtual Result<std::unique_ptr<InputFile>> OpenForCopying(const std::wstring& path) = 0;
    // Creates a file that must not exist yet and opens it for writing.
    virtual Result<std::unique_ptr<OutputFile>> CreateNewFile(const std::wstring& path) = 0;
    // The same for a file that goes when it is closed, also when the process ends before
    // (on Windows the system deletes it with its handle): a file of the moment that nothing
    // may leave behind. Where a file could be created but not deleted, none is created.
    virtual Result<std::unique_ptr<OutputFile>> CreateTransientFile(const std::wstring& path) = 0;
    // Copies the whole of `source`, a file this file system opened and nobody has read from
    // yet, byte for byte, keeping its last-write time; an existing target is overwritten. A
    // copy that `progress` stops fails with own_error::kCancelled. The copy reads only through
    // `source`, so that what was opened (and perhaps checked) is what is copied.
    virtual Status CopyWholeFile(InputFile& source, const std::wstring& target,
                                 const CopyProgress& progress) = 0;
    // Moves a complete file over its final name in the same folder. An existing final file
    // passes its access rules on as CarryOverAccess does, and its attributes; a read-only one
    // is refused with access denied.
    virtual Status MoveIntoPlace(const std::wstring& complete, const std::wstring& final) = 0;
    // Gives the complete file the access rules of the existing file `final` that it is to
    // replace, exactly or not at all: where the file system does not keep them as given, it
    // fails with own_error::kAccessNotKept, as the new file might then be open to more users
    // than the earlier one. Nothing to do when `final` does not exist. MoveIntoPlace does the
    // same; a run that replaces several files calls it first for each, so that a refusal
    // comes before any of them takes its name.
    virtual Status CarryOverAccess(const std::wstring& complete, const std::wstring& final) = 0;
    // Removes a file of Tarnwick's own, clearing its read-only attribute first. Only a plain
    // regular file standing at `path` itself is removed; anything else there (a folder, a
    // device, a link, also one that the system shows as a plain file) is left alone and
    // refused with own_error::kNotAFile.
    virtual Status RemoveFile(const std::wstring& path) = 0;
    // Whether the file at a name of Tarnwick's own could be used as `use` says, judged as
    // RemoveFile and TryLock judge it, without using it: nothing when it could or when
    // nothing stands there, else why not.
    virtual Status CheckOwnFile(const std::wstring& path, OwnFileUse use) = 0;
    // Fails with the sharing violation while another process has the file `path` open so
    // that MoveIntoPlace could not replace it; a missing file passes.
    virtual Status CheckNotInUse(const std::wstring& path) = 0;
    // Whether two folder paths name the same folder, however each is spelled.
    virtual Result<bool> IsSameFolder(const std::wstring& first, const std::wstring& second) = 0;
    // Kind, size and last-write time of `path`, from the folder's metadata alone.
    virtual Result<FileFacts> FactsOf(const std::wstring& path) = 0;
    Result<EntryKind> KindOf(const std::wstring& path) {
        auto facts = FactsOf(path);
        if (!facts.ok()) return facts.error();
        return facts.value().kind;
    }
    // The names of the regular files in `folder` that begin with `prefix` and end with `suffix`.
    virtual Result<std::vector<std::wstring>> FindFiles(const std::wstring& folder,
                                                        const std::wstring& prefix,
                                                        const std::wstring& suffix) = 0;
    // Opens `folder` (ending in "\") to list and read its files.
    virtual Result<std::unique_ptr<FolderReader>> OpenFolder(const std::wstring& folder) = 0;
    // Opens the lock file `path` so that no other process, on this machine or another, can
    // open it until the lock is released; the file disappears with the lock. A lock that
    // another process holds fails with kSharingViolation. The file is created new, or an
    // earlier one taken over only when it is a plain regular file standing at `path` itself
    // (the lock of a run that ended without removing it); anything else there is left alone
    // and refused with own_error::kNotAFile.
    virtual Result<std::unique_ptr<FolderLock>> TryLock(const std::wstring& path) = 0;
    // A path resolved against the current folder, as command-line programs take paths.
    virtual Result<std::wstring> FullPath(const std::wstring& path) = 0;
    // Whether `path` stands on its own, without a current folder or drive to complete it.
    virtual bool IsFullPath(const std::wstring& path) = 0;
};

// Whether `name` begins with `prefix` and ends with `suffix`: the files FindFiles selects.
inline bool HasAffixes(std::wstring_view name, std::wstring_view prefix, std::wstring_view suffix) {
    return name.size() >= prefix.size() + suffix.size() &&
           name.substr(0, prefix.size()) == prefix &&
           name.substr(name.size() - suffix.size()) == suffix;
}

// The file system of this machine.
std::unique_ptr<FileSystem> CreateSystemFileSystem();

}  // namespace tarnwick
