#include "fuzz/memory_file_system.h"

#include <algorithm>
#include <limits>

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
    std::string& bytes_;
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
    // The whole file in one read, as the system's file layer gives a small file.
    return std::unique_ptr<InputFile>(
        new testing::MemoryInputFile(file->second, std::numeric_limits<std::size_t>::max()));
}

Result<std::unique_ptr<OutputFile>> MemoryFileSystem::CreateNewFile(const std::wstring& path) {
    if (files.count(path) != 0) return SystemError(win32_error::kFileExists);
    return std::unique_ptr<OutputFile>(new MemoryOutput(files[path]));
}

Status MemoryFileSystem::CopyWholeFile(InputFile& source, const std::wstring& target,
                                       const CopyProgress&) {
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
    files[final] = files[complete];
    files.erase(complete);
    return std::nullopt;
}

Status MemoryFileSystem::RemoveFile(const std::wstring& path) {
    if (files.erase(path) == 0) return SystemError(win32_error::kFileNotFound);
    return std::nullopt;
}

Result<bool> MemoryFileSystem::IsSameFolder(const std::wstring& first, const std::wstring& second) {
    return Folded(first) == Folded(second);
}

Result<FileFacts> MemoryFileSystem::FactsOf(const std::wstring& path) {
    const auto file = files.find(path);
    if (file == files.end()) return FileFacts{};
    return FileFacts{EntryKind::kFile, file->second.size(), 0};
}

Result<std::vector<std::wstring>> MemoryFileSystem::FindFiles(const std::wstring& folder,
                                                              const std::wstring& prefix,
                                                              const std::wstring& suffix) {
    std::vector<std::wstring> names;
    for (const auto& [path, bytes] : files) {
        if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
        const std::wstring name = path.substr(folder.size());
        if (name.find(L'\\') == std::wstring::npos && HasAffixes(name, prefix, suffix)) {
            names.push_back(name);
        }
    }
    return names;
}

// One process, one run at a time: the lock is always free.
Result<std::unique_ptr<FolderLock>> MemoryFileSystem::TryLock(const std::wstring&) {
    return std::make_unique<FolderLock>();
}

}  // namespace tarnwick::fuzz
