// Which folder a drop onto the folder field names: Explorer hands over files and folders
// alike, as full paths.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

struct DroppedItem {
    std::wstring path;
    bool isFolder = false;
};

// The first dropped folder; where only files were dropped, the folder of the first file.
// Nothing for a drop that names no folder (a file without a folder part).
std::optional<std::wstring> FolderOfDrop(const std::vector<DroppedItem>& items);

}  // namespace tarnwick
