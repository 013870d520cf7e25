// Who may write into a folder: its DACL as the system reports it, and the judgement whether
// a group that holds every user may create files there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"

namespace tarnwick {

// One access control entry, as far as the judgement needs it.
struct AccessEntry {
    enum class Kind { kAllow, kDeny, kOther };
    Kind kind = Kind::kOther;
    bool inheritOnly = false;  // applies to what the folder holds, not to the folder
    std::uint32_t mask = 0;
    std::wstring sid;  // "S-1-1-0"
};

// A folder's DACL. Without one (a NULL DACL) everyone may do everything.
struct FolderAcl {
    bool present = true;
    std::vector<AccessEntry> entries;
};

class FolderAccessReader {
  public:
    virtual ~FolderAccessReader() = default;
    virtual Result<FolderAcl> ReadAcl(const std::wstring& folder) = 0;
};

std::unique_ptr<FolderAccessReader> CreateSystemFolderAccessReader();

// Whether Everyone, Anonymous, Authenticated Users, INTERACTIVE, Users, Guests or a domain's
// Domain Users or Domain Guests may create files, write data or change the permissions in
// the folder. Each group is judged with Everyone beside it, as every user's token holds both;
// the entries count in their order, the first that allows or denies a right decides it.
bool IsWritableByUsers(const FolderAcl& acl);

}  // namespace tarnwick
