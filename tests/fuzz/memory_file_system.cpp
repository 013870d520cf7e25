#include "fuzz/memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::fuzz {
namespace {

class MemoryInput final : public InputFile {
  public:
    explicit MemoryInput(std::string bytes) : bytes_(std::move(bytes)) {}
    Result<std::size_t> Read(char* buffer, std::size_t capacity) override {
        const std::size_t count = std::min(capacity, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return count;
    }

  private:
    std::string bytes_;
    std::size_t position_ = 0;
};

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
    return std::unique_ptr<InputFile>(new MemoryInput(file->second));
}

Result<std::unique_ptr<OutputFile>> MemoryFileSystem::CreateNewFile(const std::wstring& path) {
    if (files.count(path) != 0) return SystemError(win32_error::kFileExists);
    return std::unique_ptr<OutputFile>(new MemoryOutput(files[path]));
}

Status MemoryFileSystem::CopyWholeFile(const std::wstring& source, const std::wstring& target) {
    const auto file = files.find(source);
    if (file == files.end()) return SystemError(win32_error::kFileNotFound);
    files[target] = file->second;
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

}  // namespace tarnwick::fuzz
