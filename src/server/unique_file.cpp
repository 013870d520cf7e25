/*
 * Makes up names until a file can be created, letting the creation itself tell whether a name is
 * taken, so that no earlier check can be outdated by then.
 */
#include "server/unique_file.h"

#include <cstdio>
#include <random>

namespace tarnwick {
namespace {

constexpr int kNameAttempts = 16;

bool IsTaken(const Error& error) {
    return error.code == win32_error::kFileExists || error.code == win32_error::kAlreadyExists;
}

std::wstring RandomName(const UniqueName& name) {
    static std::mt19937 generator{std::random_device{}()};
    wchar_t digits[16];
    // Padded to eight digits, 0x2a giving "0000002a", since IsTemporaryName accepts no other
    // length.
    std::swprintf(digits, std::size(digits), L"%08x", static_cast<unsigned>(generator()));
    return name.stem + digits + name.extension;
}

}  // namespace

Result<std::unique_ptr<OutputFile>> CreateUniqueFile(FileSystem& files, const std::wstring& folder,
                                                     const UniqueName& name, std::wstring& path,
                                                     FileLifetime lifetime) {
    for (int attempt = 0;; ++attempt) {
        path =
            folder + (attempt == 0 && !name.preferred.empty() ? name.preferred : RandomName(name));
        auto file = lifetime == FileLifetime::kKept ? files.CreateNewFile(path)
                                                    : files.CreateTransientFile(path);
        // Only a taken name leads to another try; any other failure, or that of the sixteenth
        // name, goes to the caller.
        if (file.ok() || !IsTaken(file.error()) || attempt + 1 == kNameAttempts) return file;
    }
}

}  // namespace tarnwick
