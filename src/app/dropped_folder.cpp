/*
 * Picks the folder for a drop: the items are searched for a folder first, and only without one is
 * the first item's path cut at its last backslash.
 */
#include "app/dropped_folder.h"

namespace tarnwick {
namespace {

// "C:\Updates\setup.exe" gives "C:\Updates", "C:\setup.exe" the root "C:\" and
// "\\server\share\setup.exe" the share "\\server\share".
std::optional<std::wstring> FolderOfFile(const std::wstring& file) {
    const std::size_t separator = file.find_last_of(L'\\');
    if (separator == std::wstring::npos || separator == 0) return std::nullopt;
    // Without its backslash "C:" would mean the drive's current folder, so the root keeps it: a
    // separator at 2 gives 3 characters.
    const bool isDriveRoot = separator == 2 && file[1] == L':';
    return file.substr(0, isDriveRoot ? separator + 1 : separator);
}

}  // namespace

std::optional<std::wstring> FolderOfDrop(const std::vector<DroppedItem>& items) {
    for (const DroppedItem& item : items) {
        if (item.isFolder && !item.path.empty()) return item.path;
    }
    if (items.empty()) return std::nullopt;
    return FolderOfFile(items.front().path);
}

}  // namespace tarnwick
