/*
 * Keeps a whole file system in one map from full path to bytes, which callers may also fill and
 * inspect directly. Readers are built over an entry's bytes, and a new file's writer appends
 * straight to its entry, so written bytes show in the map at once. Folders are not stored: a
 * folder is the common start of some paths. Lookups compare paths exactly, case included; only
 * IsSameFolder is more lenient.
 */
#include "fuzz/memory_file_system.h"

#include <algorithm>

#include "support/memory_file.h"

namespace tarnwick::fuzz {
namespace {

class MemoryOutput final : public OutputFile {
  public:
    explicit MemoryOutput(std::string& bytes) : bytes_(bytes) {}
    Status Write(std::string_view bytes) override {
        bytes_.append(bytes);
        return std::nullopt;
    }
    Status Flush() override { return std::nullopt; }
    Status Close() override { return std::nullopt; }

  private:
    // Refers to the string inside the map. Adding other files does not move it, but erasing this
    // entry, by RemoveFile or as the source of MoveIntoPlace, ends it, so writing must be over by
    // then.
    std::string& bytes_;
};

// What a transient file holds: gone once it is closed, so never in `files`.
class DiscardingOutput final : public OutputFile {
  public:
    Status Write(std::string_view) override { return std::nullopt; }
    Status Flush() override { return std::nullopt; }
    Status Close() override { return std::nullopt; }
};

std::wstring Folded(std::wstring path) {
    std::transform(path.begin(), path.end(), path.begin(), towlower);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

}  // namespace

Result<std::unique_ptr<InputFile>> MemoryFileSystem::OpenForReading(const std::wstring& path) {
    const auto file = files.find(path);
    if (file == files.end()) return SystemError(win32_error::kFileNotFound);
    return std::unique_ptr<InputFile>(new testing::MemoryInputFile(file->second, readPiece));
}

Result<std::unique_ptr<OutputFile>> MemoryFileSystem::CreateNewFile(const std::wstring& path) {
    if (files.count(path) != 0) return SystemError(win32_error::kFileExists);
    // Indexing adds an empty entry, so the file exists before its first write and a second
    // creation under the same path fails.
    return std::unique_ptr<OutputFile>(new MemoryOutput(files[path]));
}

Result<std::unique_ptr<OutputFile>> MemoryFileSystem::CreateTransientFile(
    const std::wstring& path) {
    // Only stored files block the name. A transient file leaves no entry, so it does not reserve
    // its path.
    if (files.count(path) != 0) return SystemError(win32_error::kFileExists);
    return std::unique_ptr<OutputFile>(new DiscardingOutput());
}

Status MemoryFileSystem::CopyWholeFile(InputFile& source, const std::wstring& target,
                                       const CopyProgress&) {
    // The bytes are gathered first and stored only after a read of 0 bytes marks the end, so a
    // failed read leaves the target as it was. An existing target is replaced.
    std::string bytes;
    char buffer[4096];
    for (;;) {
        auto count = source.Read(buffer, sizeof buffer);
        if (!count.ok()) return count.error();
        if (count.value() == 0) break;
        bytes.append(buffer, count.value());
    }
    files[target] = std::move(bytes);
    return std::nullopt;
}

Status MemoryFileSystem::MoveIntoPlace(const std::wstring& complete, const std::wstring& final) {
    // `complete` must name a stored file, since indexing a missing one would create it empty. The
    // two paths must differ, or the erase would remove the result. An existing `final` is
    // overwritten.
    files[final] = files[complete];
    files.erase(complete);
    return std::nullopt;
}

Status MemoryFileSystem::RemoveFile(const std::wstring& path) {
    if (files.erase(path) == 0) return SystemError(win32_error::kFileNotFound);
    return std::nullopt;
}

Result<bool> MemoryFileSystem::IsSameFolder(const std::wstring& first, const std::wstring& second) {
    // Compares the text alone, so neither folder needs to hold a file.
    return Folded(first) == Folded(second);
}

Result<FileFacts> MemoryFileSystem::FactsOf(const std::wstring& path) {
    const auto file = files.find(path);
    // A missing path is no error here: it yields default facts, and so does a folder, which has no
    // entry of its own.
    if (file == files.end()) return FileFacts{};
    return FileFacts{EntryKind::kFile, file->second.size(), 0};
}

Result<std::vector<std::wstring>> MemoryFileSystem::FindFiles(const std::wstring& folder,
                                                              const std::wstring& prefix,
                                                              const std::wstring& suffix) {
    std::vector<std::wstring> names;
    for (const auto& [path, bytes] : files) {
        // `folder` must end in a backslash, as the rest of the path is taken for the name. For
        // "C:\a\", "C:\a\x.ini" gives "x.ini", while "C:\a\b\x.ini" leaves "b\x.ini" and is
        // dropped below for its backslash.
        if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
        const std::wstring name = path.substr(folder.size());
        if (name.find(L'\\') == std::wstring::npos && HasAffixes(name, prefix, suffix)) {
            names.push_back(name);
        }
    }
    return names;
}

namespace {

// The files of one folder, as they were when it was opened.
class MemoryFolderReader final : public FolderReader {
  public:
    MemoryFolderReader(MemoryFileSystem& files, std::wstring folder,
                       std::vector<FolderEntry> entries)
        : files_(files), folder_(std::move(folder)), entries_(std::move(entries)) {}

    Result<std::optional<FolderEntry>> Next() override {
        // The end is an empty optional, not an error, and further calls repeat it.
        if (next_ == entries_.size()) return std::optional<FolderEntry>();
        return std::optional<FolderEntry>(entries_[next_++]);
    }
    Result<std::unique_ptr<InputFile>> OpenFile(const std::wstring& name) override {
        // Looks in the live map, not the list taken at opening: a file removed since is still
        // listed by Next but fails to open.
        return files_.OpenForReading(folder_ + name);
    }

  private:
    MemoryFileSystem& files_;
    std::wstring folder_;
    std::vector<FolderEntry> entries_;
    std::size_t next_ = 0;
};

}  // namespace

Result<std::unique_ptr<FolderReader>> MemoryFileSystem::OpenFolder(const std::wstring& folder) {
    // A folder without files gives a reader with no entries rather than an error.
    std::vector<FolderEntry> entries;
    for (const auto& [path, bytes] : files) {
        if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
        const std::wstring name = path.substr(folder.size());
        if (name.find(L'\\') == std::wstring::npos) {
            entries.push_back(FolderEntry{name, EntryKind::kFile, bytes.size()});
        }
    }
    return std::unique_ptr<FolderReader>(new MemoryFolderReader(*this, folder, std::move(entries)));
}

// One process, one run at a time: the lock is always free.
Result<std::unique_ptr<FolderLock>> MemoryFileSystem::TryLock(const std::wstring&) {
    return std::make_unique<FolderLock>();
}

}  // namespace tarnwick::fuzz
