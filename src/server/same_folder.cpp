/*
 * Asks the file system whether both paths are one folder; a failed lookup is returned as an error,
 * never taken for "different".
 */
#include "server/same_folder.h"

namespace tarnwick {

Status RefuseSameFolder(FileSystem& files, const std::wstring& program,
                        const std::wstring& target) {
    auto same = files.IsSameFolder(program, target);
    if (!same.ok()) return same.error();
    if (same.value()) {
        return Error{own_error::kSameFolder,
                     L"Zielverzeichnis und Programmverzeichnis sind identisch"};
    }
    return std::nullopt;
}

}  // namespace tarnwick
