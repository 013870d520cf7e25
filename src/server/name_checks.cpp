/*
 * Answers with nothing when a name may be used, or with an Error whose text quotes the name
 * through PrintableName. CheckConfigName and CheckInstallerName judge the spelling alone, while
 * RefuseNonFile asks the file system what stands at the joined path.
 */
#include "server/name_checks.h"

#include "platform/windows_path.h"
#include "server/command_texts.h"
#include "server/printable_name.h"

namespace tarnwick {
namespace {

Error NamedError(std::uint32_t code, const wchar_t* before, const std::wstring& name) {
    return Error{code, before + PrintableName(name) + texts::kQuotedNameAfter};
}

}  // namespace

Status CheckConfigName(const std::wstring& name) {
    if (IsPlainFileName(name)) return std::nullopt;
    return NamedError(own_error::kInvalidName, texts::kInvalidConfigNameBefore, name);
}

Status CheckConfigName(const CommandContext& context) {
    return CheckConfigName(context.updateConfigFile);
}

Status CheckInstallerName(const CommandContext& context, const std::wstring& name) {
    // With "update.ini" as updateConfigFile, the installer name "update.ini" is refused although
    // it is a plain file name.
    if (name.empty() ||
        (IsPlainFileName(name) && !IsSameFileName(name, context.updateConfigFile))) {
        return std::nullopt;
    }
    return NamedError(own_error::kInvalidName, texts::kInvalidInstallerBefore, name);
}

Error NoInstaller() { return Error{own_error::kNoInstaller, texts::kNoInstaller}; }

Error NotAFile(const std::wstring& name, const wchar_t* where) {
    return Error{own_error::kNotAFile,
                 L"\"" + PrintableName(name) + L"\" " + where + texts::kNotAFileAfter};
}

Status RefuseNonFile(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                     const wchar_t* where) {
    auto kind = files.KindOf(folder + name);
    if (!kind.ok()) return kind.error();
    // kOther is the one kind refused, so a name where nothing stands passes too.
    if (kind.value() != EntryKind::kOther) return std::nullopt;
    return NotAFile(name, where);
}

}  // namespace tarnwick
