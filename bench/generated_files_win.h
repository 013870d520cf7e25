// Files that the benchmarks run under Windows or Wine write for themselves.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/unique_handle_win.h"

namespace tarnwick::bench {

inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    const UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD count = 0;
    return file &&
           WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) !=
               0 &&
           count == bytes.size();
}

// Puts what is still waiting to be written of the file at `path` on the medium, so that the
// next timed run does not pay for an earlier one's writing. A missing file is no failure.
inline void FlushToMedium(const std::wstring& path) {
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    if (file) FlushFileBuffers(file.get());
}

// An installer of `size` bytes (a multiple of 1 MiB) of pseudo-random content, which no
// file system compresses away.
inline bool WriteInstaller(const std::wstring& path, unsigned long long size) {
    const UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return false;
    std::vector<char> block(1 << 20);
    unsigned value = 12345;
    for (char& byte : block) byte = static_cast<char>(value = value * 1103515245 + 12345);
    bool ok = true;
    for (unsigned long long written = 0; ok && written < size; written += block.size()) {
        DWORD count = 0;
        ok = WriteFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &count,
                       nullptr) != 0;
    }
    return ok;
}

// A configuration file of about `size` bytes that names `installer`: one line in three holds
// the default URL `url`, which set-up rewrites.
inline std::string GeneratedConfig(std::size_t size, const std::string& url,
                                   const std::string& installer) {
    std::string config = "[Update]\r\nServerFileName=\"" + installer + "\"\r\n";
    for (int line = 0; config.size() < size; ++line) {
        config += line % 3 == 0 ? "Mirror" + std::to_string(line) + "=" + url + "files/\r\n"
                                : "Entry" + std::to_string(line) + "=some value of a line\r\n";
    }
    return config;
}

}  // namespace tarnwick::bench
