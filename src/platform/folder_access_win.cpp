/*
 * Asks Windows for a folder's DACL and turns it into the portable FolderAcl. The reader fetches
 * the security descriptor and hands the DACL inside it to DescribeAcl, which walks the entries by
 * index and converts them one at a time. The entries keep the order of the DACL, which matters
 * because Windows evaluates them in that order.
 */
#include "platform/folder_access_win.h"

#include <aclapi.h>
#include <sddl.h>

#include "platform/unique_handle_win.h"
#include "platform/windows_path.h"

namespace tarnwick {
namespace {

using UniqueSecurityDescriptor = UniqueAny<LocalMemoryTraits<PSECURITY_DESCRIPTOR>>;

std::wstring SidText(PSID sid) {
    UniqueLocalText text;
    // A SID that cannot be converted gives empty text, so its entry is still listed with its mask.
    if (!ConvertSidToStringSidW(sid, text.put())) return std::wstring();
    return text.get();
}

// Allow and deny entries share their layout: header, mask, then the SID.
AccessEntry Describe(const ACE_HEADER& header) {
    AccessEntry entry;
    entry.inheritOnly = (header.AceFlags & INHERIT_ONLY_ACE) != 0;
    if (header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
        entry.kind = AccessEntry::Kind::kAllow;
    } else if (header.AceType == ACCESS_DENIED_ACE_TYPE) {
        entry.kind = AccessEntry::Kind::kDeny;
    } else {
        // Other entry types may hold further fields before the SID, so the cast below would
        // misread them; they keep only the inherit-only flag.
        return entry;
    }
    const auto& ace = reinterpret_cast<const ACCESS_ALLOWED_ACE&>(header);
    entry.mask = ace.Mask;
    // SidStart is merely the first DWORD of a SID of variable length, so its address is what
    // serves as the SID.
    entry.sid = SidText(const_cast<DWORD*>(&ace.SidStart));
    return entry;
}

class WindowsFolderAccessReader final : public FolderAccessReader {
  public:
    Result<FolderAcl> ReadAcl(const std::wstring& folder) override {
        PACL dacl = nullptr;
        // Owns the memory that `dacl` points into, so it must live until DescribeAcl has returned.
        UniqueSecurityDescriptor descriptor;
        const DWORD error = GetNamedSecurityInfoW(PathForFileCalls(folder).c_str(), SE_FILE_OBJECT,
                                                  DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                                  &dacl, nullptr, descriptor.put());
        if (error != ERROR_SUCCESS) return SystemError(error);
        return DescribeAcl(dacl);
    }
};

}  // namespace

FolderAcl DescribeAcl(const ACL* dacl) {
    FolderAcl acl;
    if (dacl == nullptr) {
        acl.present = false;
        return acl;
    }
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* header = nullptr;
        if (!GetAce(const_cast<ACL*>(dacl), index, &header)) break;
        acl.entries.push_back(Describe(*static_cast<const ACE_HEADER*>(header)));
    }
    return acl;
}

std::unique_ptr<FolderAccessReader> CreateSystemFolderAccessReader() {
    return std::make_unique<WindowsFolderAccessReader>();
}

}  // namespace tarnwick
