// Folders longer than a plain Windows path, for the tests of the Win32 layer and the driver.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/unique_handle_win.h"

namespace tarnwick::testing {

// A chain of folders of exactly `length` characters (the final "\" included) in `root`, made
// and removed through the long-path prefix: the C++ library's removal of `root` cannot reach
// that deep.
class LongFolder {
  public:
    LongFolder(const std::wstring& root, std::size_t length) : root_(root), path_(root) {
        while (path_.size() < length) {
            const std::size_t remaining = length - path_.size();
            const std::size_t part = remaining <= 121 ? remaining - 1 : 100;
            path_ += std::wstring(std::max<std::size_t>(part, 1), L'l') + L'\\';
            CreateDirectoryW((L"\\\\?\\" + path_).c_str(), nullptr);
        }
    }
    LongFolder(const LongFolder&) = delete;
    LongFolder& operator=(const LongFolder&) = delete;
    ~LongFolder() {
        for (std::wstring folder = path_; folder.size() > root_.size();
             folder.resize(folder.find_last_of(L'\\', folder.size() - 2) + 1)) {
            WIN32_FIND_DATAW entry{};
            const UniqueFind search(FindFirstFileW((L"\\\\?\\" + folder + L"*").c_str(), &entry));
            if (search) {
                do {
                    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                        DeleteFileW((L"\\\\?\\" + folder + entry.cFileName).c_str());
                    }
                } while (FindNextFileW(search.get(), &entry));
            }
            RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
        }
    }

    const std::wstring& Path() const { return path_; }

  private:
    std::wstring root_;
    std::wstring path_;
};

}  // namespace tarnwick::testing
