#include "platform/folder_access.h"

#include <array>
#include <string_view>

namespace tarnwick {
namespace {

constexpr std::uint32_t kAddFile = 0x0002;      // FILE_ADD_FILE, FILE_WRITE_DATA for a file
constexpr std::uint32_t kWriteDac = 0x40000;    // WRITE_DAC
constexpr std::uint32_t kWriteOwner = 0x80000;  // WRITE_OWNER
constexpr std::array<std::uint32_t, 3> kWritingRights{kAddFile, kWriteDac, kWriteOwner};

constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericWrite = 0x40000000;
constexpr std::uint32_t kFileAllAccess = 0x001F01FF;
constexpr std::uint32_t kFileGenericWrite = 0x00120116;

constexpr std::wstring_view kEveryone = L"S-1-1-0";
// Stands for the Domain Users and Domain Guests of any domain.
constexpr std::wstring_view kAnyDomainsUsers = L"S-1-5-21-*";
constexpr std::array<std::wstring_view, 7> kBroadGroups{
    kEveryone,       L"S-1-5-7",      L"S-1-5-11",     L"S-1-5-4",
    L"S-1-5-32-545", L"S-1-5-32-546", kAnyDomainsUsers};

// The rights of a mask with its generic rights mapped as files and folders map them.
std::uint32_t SpecificRights(std::uint32_t mask) {
    if (mask & kGenericAll) mask |= kFileAllAccess;
    if (mask & kGenericWrite) mask |= kFileGenericWrite;
    return mask;
}

// A domain's Domain Users (RID 513) or Domain Guests (514): S-1-5-21-a-b-c-RID.
bool IsDomainUsersOrGuests(std::wstring_view sid) {
    constexpr std::wstring_view kDomainPrefix = L"S-1-5-21-";
    if (sid.substr(0, kDomainPrefix.size()) != kDomainPrefix) return false;
    std::size_t parts = 0;
    for (const wchar_t character : sid.substr(kDomainPrefix.size())) {
        if (character == L'-') ++parts;
    }
    const std::wstring_view rid = sid.substr(sid.find_last_of(L'-') + 1);
    return parts == 3 && (rid == L"513" || rid == L"514");
}

bool Holds(std::wstring_view group, std::wstring_view sid) {
    if (sid == kEveryone) return true;
    if (group == kAnyDomainsUsers) return IsDomainUsersOrGuests(sid);
    return sid == group;
}

// Whether a token holding `group` (and Everyone) is granted `right` by the entries.
bool Grants(const FolderAcl& acl, std::wstring_view group, std::uint32_t right) {
    for (const AccessEntry& entry : acl.entries) {
        if (entry.inheritOnly || entry.kind == AccessEntry::Kind::kOther) continue;
        if (!(SpecificRights(entry.mask) & right) || !Holds(group, entry.sid)) continue;
        return entry.kind == AccessEntry::Kind::kAllow;
    }
    return false;
}

}  // namespace

bool IsWritableByUsers(const FolderAcl& acl) {
    if (!acl.present) return true;
    for (const std::wstring_view group : kBroadGroups) {
        for (const std::uint32_t right : kWritingRights) {
            if (Grants(acl, group, right)) return true;
        }
    }
    return false;
}

}  // namespace tarnwick
