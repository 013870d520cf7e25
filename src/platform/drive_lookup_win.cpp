/*
 * Classifies a folder by the root of its drive and asks the network provider for the server name
 * behind a drive letter. The two methods share no state, and UniversalName does not check KindOf
 * first: a folder that is not on a network drive ends in an error code and so in nothing.
 */
#include <windows.h>
#include <winnetwk.h>

#include <cwctype>
#include <vector>

#include "platform/drive_lookup.h"
#include "platform/system_library_win.h"

namespace tarnwick {
namespace {

// Accepts "X:\" and longer; "X:" and the drive-relative "X:folder" fail, since the third character
// must be a backslash.
bool HasDriveLetter(const std::wstring& folder) {
    return folder.size() >= 3 && std::iswalpha(folder[0]) && folder[1] == L':' &&
           folder[2] == L'\\';
}

class WindowsDriveLookup final : public DriveLookup {
  public:
    DriveKind KindOf(const std::wstring& folder) override {
        if (!HasDriveLetter(folder)) return DriveKind::kOther;
        // GetDriveTypeW wants the root with its backslash: "X:\a\b" is asked about as "X:\".
        switch (GetDriveTypeW(folder.substr(0, 3).c_str())) {
            case DRIVE_REMOTE:
                return DriveKind::kNetwork;
            case DRIVE_FIXED:
            case DRIVE_REMOVABLE:
            case DRIVE_CDROM:
            case DRIVE_RAMDISK:
                return DriveKind::kLocal;
            // Covers a letter with no volume behind it as well as a type the system cannot
            // determine.
            default:
                return DriveKind::kOther;
        }
    }

    // Only a folder on a network drive is looked up, so only then is mpr loaded.
    std::optional<std::wstring> UniversalName(const std::wstring& folder) override {
        const auto getUniversalName =
            TARNWICK_SYSTEM_FUNCTION(system_libraries::Mpr(), WNetGetUniversalNameW);
        // The function is looked up at run time; where it cannot be had, the name just stays
        // unknown.
        if (getUniversalName == nullptr) return std::nullopt;
        // Holds the structure and also the text that lpUniversalName points to, hence the room
        // beyond the structure's size.
        std::vector<unsigned char> buffer(sizeof(UNIVERSAL_NAME_INFOW) + 1024);
        // The second round is for a name that did not fit: the call has then put the needed byte
        // count in `size`, and the buffer grows to it. A second ERROR_MORE_DATA gives up instead
        // of looping.
        for (int attempt = 0; attempt < 2; ++attempt) {
            DWORD size = static_cast<DWORD>(buffer.size());
            const DWORD result =
                getUniversalName(folder.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
            if (result == NO_ERROR) {
                const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
                if (info->lpUniversalName == nullptr) return std::nullopt;
                // Only a share's name reaches the folder from other workstations; Wine, for
                // one, answers with the drive letter's path itself.
                const std::wstring name = info->lpUniversalName;
                // An answer such as "X:\folder" is dropped here, while "\\server\share\folder"
                // passes.
                if (name.size() < 3 || name.rfind(L"\\\\", 0) != 0) return std::nullopt;
                return name;
            }
            if (result != ERROR_MORE_DATA) return std::nullopt;
            buffer.resize(size);
        }
        return std::nullopt;
    }
};

}  // namespace

std::shared_ptr<DriveLookup> CreateSystemDriveLookup() {
    return std::make_shared<WindowsDriveLookup>();
}

}  // namespace tarnwick
