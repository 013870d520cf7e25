// Connecting a user to a folder that set-up published: a reader's command, for users who may
// read the share but not write to it.
#include "server/change_record.h"
#include "server/command_texts.h"
#include "server/commands.h"
#include "server/installer_trust.h"
#include "server/name_checks.h"
#include "server/printable_name.h"
#include "server/published_folder.h"

namespace tarnwick {
namespace {

CommandOutcome Refused(std::wstring message) {
    return CommandOutcome{false, std::move(message), MessageIcon::kExclamation};
}

CommandOutcome Connected(std::wstring message) {
    return CommandOutcome{true, std::move(message), MessageIcon::kInformation};
}

std::wstring Quoted(const wchar_t* before, const std::wstring& folder, const wchar_t* middle,
                    const std::wstring& name, const wchar_t* after) {
    return before + folder + middle + name + after;
}

// Why the configuration file could not be read: missing from a folder that is there, or
// the system's reason (a missing folder or server, access denied).
CommandOutcome Unreadable(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                          const Error& error) {
    auto folderKind = files.KindOf(folder);
    if (error.code == win32_error::kFileNotFound && folderKind.ok() &&
        folderKind.value() == EntryKind::kOther) {
        return Refused(Quoted(texts::kConfigMissingBefore, folder, texts::kConfigMissingMiddle,
                              name, texts::kConfigMissingAfter));
    }
    return Refused(texts::kConfigUnreadableBefore + folder + name + texts::kConfigUnreadableMiddle +
                   error.description + L".");
}

// What another reader may read otherwise than Tarnwick, in words.
std::wstring AmbiguityText(const Ambiguity& ambiguity) {
    const std::wstring line = std::to_wstring(ambiguity.line);
    switch (ambiguity.kind) {
        case AmbiguityKind::kLoneLineFeed:
            return texts::kAmbiguousLine + line + texts::kLoneLineFeedAfter;
        case AmbiguityKind::kLineOverTheBound:
            return texts::kAmbiguousLine + line + texts::kLineOverTheBoundAfter;
        case AmbiguityKind::kSeveralInstallerEntries:
            return texts::kSeveralEntriesBefore + std::to_wstring(ambiguity.earlierLine) +
                   texts::kSeveralEntriesMiddle + line + texts::kSeveralEntriesAfter;
        case AmbiguityKind::kInstallerEntryReadOtherwise:
            return texts::kAmbiguousLine + line + texts::kEntryReadOtherwiseAfter;
        case AmbiguityKind::kAddressAcrossLineEnd:
            return texts::kAddressAcrossLineEndBefore + PrintableName(ambiguity.address) +
                   texts::kAddressAcrossLineEndMiddle + line + texts::kAddressAcrossLineEndAfter;
        case AmbiguityKind::kNulByte:
            return texts::kAmbiguousLine + line + texts::kNulByteAfter;
    }
    return std::wstring();
}

// The installer the published configuration names lies beside it as a regular file.
Status CheckPublishedInstaller(const CommandContext& context, const std::wstring& name) {
    if (name.empty()) return NoInstaller();
    if (auto failure = CheckInstallerName(context, name)) return failure;
    auto kind = context.files.KindOf(context.updateFolder + name);
    if (!kind.ok()) return kind.error();
    if (kind.value() == EntryKind::kOther) return NotAFile(name, texts::kInFolder);
    if (kind.value() == EntryKind::kFile) return std::nullopt;
    return Error{win32_error::kFileNotFound,
                 Quoted(texts::kConfigMissingBefore, context.updateFolder,
                        texts::kInstallerMissingMiddle, PrintableName(name), L"\"")};
}

// The signer of the program folder's installer, read from one open file; nothing where it
// has none or cannot be read.
std::optional<std::wstring> ReferenceSigner(const CommandContext& context) {
    auto own = ProgramFolderInstallerName(context.files, context.programFolder,
                                          context.updateConfigFile, context.codePage);
    if (!own) return std::nullopt;
    const std::wstring path = context.programFolder + *own;
    auto file = context.files.OpenForReading(path);
    if (!file.ok()) return std::nullopt;
    return context.installers->SignerSubject(path, *file.value());
}

// Why the folder's installer `name` must not be taken, judged against the program folder's
// installer: one that cannot be read, a signature that does not verify or whose signer this
// computer does not trust, or, where the program folder's installer is signed, no signature
// or another signer. Nothing when it may be taken. The installer is opened once for its check.
std::optional<std::wstring> SignatureRefusal(const CommandContext& context,
                                             const std::wstring& name) {
    const std::wstring installer = context.updateFolder + name;
    auto file = context.files.OpenForReading(installer);
    if (!file.ok()) {
        return texts::kInstallerBefore + installer + texts::kInstallerUnreadableMiddle +
               file.error().description + texts::kSettingsUnchanged;
    }
    const std::optional<std::wstring> reference = ReferenceSigner(context);
    const PublishedSignatureCheck check =
        CheckPublishedSignature(*context.installers, installer, *file.value(), reference);
    switch (check.signature) {
        case PublishedSignature::kInvalid:
            return InvalidSignatureText(installer, check.trustResult) + texts::kSettingsUnchanged;
        case PublishedSignature::kUntrusted:
            return texts::kInstallerBefore + installer + texts::kUntrustedSignerMiddle +
                   TrustResultText(check.trustResult) + texts::kSettingsUnchanged;
        case PublishedSignature::kSameSigner:
            return std::nullopt;
        case PublishedSignature::kOtherSigner:
            if (!reference) return std::nullopt;
            return texts::kInstallerBefore + installer + texts::kOtherSignerMiddle +
                   check.signer.value_or(L"") + texts::kOtherSignerAfter + *reference +
                   texts::kSignerAfter + texts::kSettingsUnchanged;
        case PublishedSignature::kUnsigned:
            if (!reference) return std::nullopt;
            return texts::kInstallerBefore + installer + texts::kUnsignedMiddle + *reference +
                   texts::kSignerAfter + texts::kSettingsUnchanged;
    }
    return std::nullopt;
}

}  // namespace

CommandOutcome ConnectToLocalServer(const CommandContext& context) {
    const std::wstring& name = context.updateConfigFile;
    if (auto failure = CheckConfigName(context)) return Refused(failure->description + L".");
    auto config = ReadPublishedConfig(context.files, context.updateFolder, name, context.codePage);
    if (!config.ok()) return Unreadable(context.files, context.updateFolder, name, config.error());
    const std::wstring configPath = context.updateFolder + name;
    if (const auto& ambiguity = config.value().ambiguity) {
        return Refused(texts::kConfigUnreadableBefore + configPath + texts::kAmbiguousMiddle +
                       AmbiguityText(*ambiguity) + texts::kAmbiguousAfter);
    }
    if (!config.value().otherAddress.empty()) {
        return Refused(texts::kConfigUnreadableBefore + configPath + texts::kOtherFolderMiddle +
                       PrintableName(config.value().otherAddress) + texts::kOtherFolderAfter);
    }
    if (config.value().addressesOfFolder == 0) {
        return Refused(texts::kConfigUnreadableBefore + configPath + texts::kNeverSetUpMiddle);
    }
    if (auto failure = CheckPublishedInstaller(context, config.value().installerName)) {
        return Refused(failure->description + L".");
    }

    // The folder as set-up wrote it into the file, so that the settings and the file agree.
    const std::wstring& folder = config.value().folderAsWritten;
    auto url = context.settings.ReadSetting(texts::kSettingsSection, texts::kLocalUpdateUrlKey);
    auto file = context.settings.ReadSetting(texts::kSettingsSection, texts::kUpdaterConfigFileKey);
    if (url.ok() && file.ok() && url.value() == folder && file.value() == name) {
        return Connected(texts::kConnectAlreadyBefore + folder + texts::kConnectAlreadyAfter);
    }
    if (auto refusal = SignatureRefusal(context, config.value().installerName)) {
        return Refused(std::move(*refusal));
    }
    for (const auto& [key, value] : {std::pair{texts::kLocalUpdateUrlKey, folder},
                                     std::pair{texts::kUpdaterConfigFileKey, name}}) {
        if (auto failure = context.settings.WriteSetting(texts::kSettingsSection, key, value)) {
            return Refused(failure->description + L" " + texts::kStageSettings + L".");
        }
    }
    RecordChange(
        *context.events,
        ChangeRecord{event_id::kConnect, context.maker, context.application, folder, {}, {}, {}});
    return Connected(texts::kConnectSucceededBefore + folder + L"\".");
}

}  // namespace tarnwick
