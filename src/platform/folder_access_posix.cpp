/*
 * Answers an access query from the folder's mode bits: the path is translated, stat is called on
 * it, and the three bits for others become a single allow entry. Owner and group bits play no
 * part, and a symbolic link is judged by its target, since stat follows links.
 */
#include <sys/stat.h>

#include "platform/folder_access.h"
#include "platform/native_path_posix.h"

namespace tarnwick {
namespace {

constexpr std::uint32_t kFileGenericRead = 0x00120089;
constexpr std::uint32_t kFileGenericWrite = 0x00120116;
constexpr std::uint32_t kFileGenericExecute = 0x001200A0;

// The folder's permissions for others as an entry for Everyone, as Wine presents them.
class PosixFolderAccessReader final : public FolderAccessReader {
  public:
    Result<FolderAcl> ReadAcl(const std::wstring& folder) override {
        struct stat facts {};
        if (stat(NativePath(folder).c_str(), &facts) != 0) {
            return SystemError(win32_error::kPathNotFound);
        }
        std::uint32_t mask = 0;
        // Mode 0755 gives others read and execute: 0x00120089 | 0x001200A0 = 0x001200A9. With no
        // bits for others the entry is still returned, with mask 0.
        if (facts.st_mode & S_IROTH) mask |= kFileGenericRead;
        if (facts.st_mode & S_IWOTH) mask |= kFileGenericWrite;
        if (facts.st_mode & S_IXOTH) mask |= kFileGenericExecute;
        return FolderAcl{true, {AccessEntry{AccessEntry::Kind::kAllow, false, mask, L"S-1-1-0"}}};
    }
};

}  // namespace

std::unique_ptr<FolderAccessReader> CreateSystemFolderAccessReader() {
    return std::make_unique<PosixFolderAccessReader>();
}

}  // namespace tarnwick
