/*
 * Builds a record's file name from the computer and the logon name. Each part is checked alone
 * before they are joined, so that a refusal can name the part at fault.
 */
#include "report/record_file_name.h"

#include "platform/windows_path.h"
#include "report/record_texts.h"
#include "server/printable_name.h"

namespace tarnwick {
namespace {

bool IsFitName(std::wstring_view name) {
    // SplitRecordName accepts exactly one "@", so neither part may bring its own.
    return IsPlainFileName(name) && name.find(L'@') == std::wstring_view::npos;
}

Error UnfitName(const wchar_t* before, const std::wstring& name) {
    return Error{own_error::kInvalidName, before + PrintableName(name) + texts::kNameUnfitAfter};
}

}  // namespace

std::wstring LogonName(std::wstring_view samUser) {
    // With no backslash npos + 1 wraps to 0 and the whole text is the logon name.
    return std::wstring(samUser.substr(samUser.find_last_of(L'\\') + 1));
}

Result<std::wstring> RecordFileName(const WorkstationIdentity& identity) {
    const std::wstring user = LogonName(identity.user);
    if (!IsFitName(identity.computer)) {
        return UnfitName(texts::kComputerNameUnfitBefore, identity.computer);
    }
    if (!IsFitName(user)) return UnfitName(texts::kUserNameUnfitBefore, user);
    const std::wstring name = user + L"@" + identity.computer + kRecordExtension;
    // Each part passed; together they may still be longer than a file name can be.
    if (!IsPlainFileName(name)) return UnfitName(texts::kUserNameUnfitBefore, user);
    return name;
}

}  // namespace tarnwick
