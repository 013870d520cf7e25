#include "server/commands.h"

#include "platform/windows_path.h"
#include "server/change_record.h"
#include "server/checked_copy.h"
#include "server/command_texts.h"
#include "server/config_rewrite.h"
#include "server/installer_entry.h"
#include "server/installer_trust.h"
#include "server/name_checks.h"
#include "server/same_folder.h"
#include "server/staged_file.h"

namespace tarnwick {
namespace {

CommandOutcome Succeeded(const wchar_t* message) {
    return CommandOutcome{true, message, MessageIcon::kInformation};
}

CommandOutcome SetupFailed(const Error& error, const wchar_t* stage) {
    return CommandOutcome{false, error.description + L" " + stage + L".", MessageIcon::kExclamation,
                          error.code == own_error::kCancelled};
}

CommandOutcome ExtractFailed(const Error& error) {
    return CommandOutcome{
        false, texts::kExtractFailedBefore + error.description + texts::kExtractFailedAfter,
        MessageIcon::kExclamation, error.code == own_error::kCancelled};
}

// Tells the run's next stage; a run that may not go on ends there as cancelled.
Status EnterStage(const CommandContext& context, RunStage stage) {
    if (context.enterStage && !context.enterStage(stage)) return CancelledError();
    return std::nullopt;
}

// Copies the program folder's installer `name` into the update folder while its signature
// is checked on the same open file; the window and TarnwickCmd say when the copy waits for
// the check, which can be cancelled.
Result<CheckedCopy> CopyChecked(const CommandContext& context, const std::wstring& name) {
    return StageCheckedCopy(context.files, *context.installers, context.programFolder + name,
                            context.updateFolder, context.progress, [&context] {
                                return !EnterStage(context, RunStage::kCheckingSignature);
                            });
}

// An installer whose signature may not be published: refused, and nothing of it written.
CommandOutcome Refused(const CommandContext& context, const std::wstring& name,
                       const CheckedCopy& copy) {
    return CommandOutcome{
        false,
        InvalidSignatureText(context.programFolder + name, copy.findings.trustResult) +
            texts::kNothingPublished,
        MessageIcon::kExclamation};
}

// Each leftover that the run's clean-up could not remove, named with the reason where the
// system gave one.
std::vector<std::wstring> LeftoverWarnings(const std::wstring& folder,
                                           const std::vector<StayingLeftover>& staying) {
    std::vector<std::wstring> warnings;
    for (const StayingLeftover& leftover : staying) {
        const std::wstring why = leftover.reason.empty()
                                     ? std::wstring(texts::kLeftoverStaysNoReason)
                                     : texts::kLeftoverStaysMiddle + leftover.reason;
        warnings.push_back(texts::kLeftoverStaysBefore + folder + leftover.name + why +
                           texts::kLeftoverStaysAfter);
    }
    return warnings;
}

// A successful set-up or extract names the installer it published and its version, records
// the change and warns when every user may write into the folder.
// The version and signer are those of the bytes that were copied and checked.
CommandOutcome Published(const CommandContext& context, const wchar_t* message,
                         std::uint32_t eventId, const std::wstring& name,
                         const InstallerFindings& findings,
                         const std::vector<StayingLeftover>& staying) {
    CommandOutcome outcome = Succeeded(message);
    outcome.leftoverWarnings = LeftoverWarnings(context.updateFolder, staying);
    outcome.publishedInstaller = context.updateFolder + name;
    outcome.installerVersion = findings.version;
    RecordChange(*context.events,
                 ChangeRecord{eventId, context.maker, context.application, context.updateFolder,
                              name, outcome.installerVersion, findings.signer});
    auto acl = context.folderAccess->ReadAcl(context.updateFolder);
    if (acl.ok() && IsWritableByUsers(acl.value())) {
        outcome.warning =
            texts::kWritableByUsersBefore + context.updateFolder + texts::kWritableByUsersAfter;
    }
    return outcome;
}

// The installer to copy is a file, and so is what its copy would replace.
Status CheckInstallerFiles(const CommandContext& context, const std::wstring& name) {
    if (name.empty()) return std::nullopt;
    if (auto failure =
            RefuseNonFile(context.files, context.programFolder, name, texts::kInProgramFolder)) {
        return failure;
    }
    return RefuseNonFile(context.files, context.updateFolder, name, texts::kInTargetFolder);
}

// The system's description of a missing file or folder does not say which one: the message
// names the first of `candidates` that is missing.
Error NamingWhatIsMissing(FileSystem& files, Error error,
                          std::initializer_list<std::wstring> candidates) {
    if (error.code != win32_error::kFileNotFound && error.code != win32_error::kPathNotFound) {
        return error;
    }
    for (const std::wstring& path : candidates) {
        auto kind = files.KindOf(path);
        if (kind.ok() && kind.value() == EntryKind::kMissing) {
            error.description += L": \"" + path + L"\"";
            break;
        }
    }
    return error;
}

// A failure after the installer's copy names the step of the file it concerns, unless the
// folder itself went away meanwhile (a drive disconnected, a server gone): that happened
// during the installer's copy, whose step is named, with the folder.
CommandOutcome FailedAfterCopy(const CommandContext& context, Error error, const wchar_t* stage) {
    auto folder = context.files.KindOf(context.updateFolder);
    if (!folder.ok() || folder.value() != EntryKind::kMissing) return SetupFailed(error, stage);
    error.description += L": \"" + context.updateFolder + L"\"";
    return SetupFailed(error, texts::kStageInstallerCopy);
}

// The update folder, held for this run's writes, and what killed runs left there that its
// clean-up could not remove.
struct ClaimedFolder {
    std::unique_ptr<FolderLock> lock;
    std::vector<StayingLeftover> staying;
};

// Takes the update folder for this run's writes and clears what killed runs left there.
Result<ClaimedFolder> ClaimFolder(const CommandContext& context) {
    auto lock = LockFolder(context.files, context.updateFolder, context.lockWaiting);
    if (!lock.ok()) return lock.error();
    auto staying = RemoveLeftovers(context.files, context.updateFolder);
    if (!staying.ok()) return staying.error();
    return ClaimedFolder{std::move(lock.value()), std::move(staying.value())};
}

}  // namespace

Result<std::wstring> ReadInstallerNameFrom(FileSystem& files, const std::wstring& path,
                                           unsigned codePage) {
    auto file = files.OpenForReading(path);
    if (!file.ok()) return file.error();
    return ScanInstallerName(*file.value(), codePage);
}

// Both files are staged before either takes its final name, so that a set-up that fails
// before both are complete (a cancelled or failed copy, a missing installer, no installer
// entry) leaves the folder's earlier pair exactly as it was: workstations read the folder at
// any time, and a configuration file naming an installer that is not there breaks them all.
CommandOutcome SetUpLocalServer(const CommandContext& context) {
    const wchar_t* stage = texts::kStageConfigCopy;
    if (auto failure = EnterStage(context, RunStage::kCheckingFolder)) {
        return SetupFailed(*failure, stage);
    }
    if (auto failure = CheckConfigName(context)) return SetupFailed(*failure, stage);
    // The lock file is the first thing written into the target folder.
    if (auto failure =
            RefuseSameFolder(context.files, context.programFolder, context.updateFolder)) {
        return SetupFailed(NamingWhatIsMissing(context.files, *failure, {context.updateFolder}),
                           stage);
    }
    // A configuration file that cannot be opened fails the run before the folder is touched.
    // It is read only once the folder is held: the installer's name that counts is the one
    // the rewrite reads then, and a large file is read once.
    const std::wstring programConfig = context.programFolder + context.updateConfigFile;
    if (auto opened = context.files.OpenForReading(programConfig); !opened.ok()) {
        return SetupFailed(NamingWhatIsMissing(context.files, opened.error(),
                                               {programConfig, context.updateFolder}),
                           stage);
    }
    auto claimed = ClaimFolder(context);
    if (!claimed.ok()) return SetupFailed(claimed.error(), stage);
    if (auto failure = RefuseNonFile(context.files, context.updateFolder, context.updateConfigFile,
                                     texts::kInTargetFolder)) {
        return SetupFailed(*failure, stage);
    }
    if (auto failure = EnterStage(context, RunStage::kWritingConfig)) {
        return SetupFailed(*failure, stage);
    }
    auto config = StageRewrite(
        context.files, RewriteRequest{context.programFolder, context.updateFolder,
                                      context.updateConfigFile, context.defaultUpdateUrl,
                                      context.codePage, [&context](const std::wstring& name) {
                                          if (auto failure = CheckInstallerName(context, name))
                                              return failure;
                                          return CheckInstallerFiles(context, name);
                                      }});
    if (!config.ok()) {
        return SetupFailed(NamingWhatIsMissing(context.files, config.error(),
                                               {context.programFolder + context.updateConfigFile,
                                                context.updateFolder}),
                           stage);
    }
    const std::wstring configPath = context.updateFolder + context.updateConfigFile;

    const std::wstring& name = config.value().installerName;
    if (auto failure = EnterStage(context, RunStage::kCopyingInstaller)) {
        return SetupFailed(*failure, texts::kStageInstallerCopy);
    }
    if (name.empty()) return SetupFailed(NoInstaller(), texts::kStageInstallerCopy);
    auto checked = CopyChecked(context, name);
    if (!checked.ok()) {
        return SetupFailed(
            NamingWhatIsMissing(context.files, checked.error(),
                                {context.programFolder + name, context.updateFolder}),
            texts::kStageInstallerCopy);
    }
    if (!checked.value().staged) return Refused(context, name, checked.value());
    StagedFile& installer = *checked.value().staged;
    // Readers of the earlier pair are waited for before either file is replaced, so that a
    // reader who holds the installer until the wait ends leaves the earlier pair whole.
    if (auto failure = WaitUntilReplaceable(context.files, context.updateFolder + name,
                                            context.inUseWaiting)) {
        return FailedAfterCopy(context, *failure, texts::kStageInstallerCopy);
    }
    // Both files take on their earlier files' access rules before either takes its name: a
    // file system that cannot keep them leaves the earlier pair standing.
    if (auto failure = config.value().file.TakeAccessOf(configPath)) {
        return FailedAfterCopy(context, *failure, stage);
    }
    if (auto failure = installer.TakeAccessOf(context.updateFolder + name)) {
        return FailedAfterCopy(context, *failure, texts::kStageInstallerCopy);
    }
    if (auto failure = EnterStage(context, RunStage::kFinishing)) {
        return SetupFailed(*failure, texts::kStageInstallerCopy);
    }
    if (auto failure = config.value().file.MoveTo(configPath, context.inUseWaiting)) {
        return FailedAfterCopy(context, *failure, stage);
    }
    stage = texts::kStageInstallerCopy;
    if (auto failure = installer.MoveTo(context.updateFolder + name, context.inUseWaiting)) {
        return FailedAfterCopy(context, *failure, stage);
    }
    if (auto failure = context.settings.WriteSetting(
            texts::kSettingsSection, texts::kLocalUpdateUrlKey, context.updateFolder)) {
        return SetupFailed(*failure, stage);
    }
    if (auto failure = context.settings.WriteSetting(
            texts::kSettingsSection, texts::kUpdaterConfigFileKey, context.updateConfigFile)) {
        return SetupFailed(*failure, stage);
    }
    return Published(context, texts::kSetupSucceeded, event_id::kSetup, name,
                     checked.value().findings, claimed.value().staying);
}

CommandOutcome ResetToInternet(const CommandContext& context) {
    if (auto failure = context.settings.WriteSetting(texts::kSettingsSection,
                                                     texts::kLocalUpdateUrlKey, L"")) {
        throw UnexpectedError(*failure);
    }
    if (auto failure = context.settings.WriteSetting(
            texts::kSettingsSection, texts::kUpdaterConfigFileKey, context.updateConfigFile)) {
        throw UnexpectedError(*failure);
    }
    RecordChange(
        *context.events,
        ChangeRecord{event_id::kReset, context.maker, context.application, L"", {}, {}, {}});
    return Succeeded(texts::kResetSucceeded);
}

CommandOutcome ExtractInstaller(const CommandContext& context) {
    if (auto failure = EnterStage(context, RunStage::kCheckingFolder)) {
        return ExtractFailed(*failure);
    }
    if (auto failure = CheckConfigName(context)) return ExtractFailed(*failure);
    if (auto failure =
            RefuseSameFolder(context.files, context.programFolder, context.updateFolder)) {
        return ExtractFailed(NamingWhatIsMissing(context.files, *failure, {context.updateFolder}));
    }
    // The installer's name is read, and the installer opened, only once the folder is held:
    // what a run waiting for the lock found before may have changed meanwhile.
    auto claimed = ClaimFolder(context);
    if (!claimed.ok()) return ExtractFailed(claimed.error());
    const std::wstring configPath = context.programFolder + context.updateConfigFile;
    auto installerName = ReadInstallerNameFrom(context.files, configPath, context.codePage);
    if (!installerName.ok()) {
        return ExtractFailed(
            NamingWhatIsMissing(context.files, installerName.error(), {configPath}));
    }
    const std::wstring& name = installerName.value();
    if (name.empty()) return ExtractFailed(NoInstaller());
    if (auto failure = CheckInstallerName(context, name)) return ExtractFailed(*failure);
    if (auto failure = CheckInstallerFiles(context, name)) return ExtractFailed(*failure);
    if (auto failure = EnterStage(context, RunStage::kCopyingInstaller)) {
        return ExtractFailed(*failure);
    }
    auto checked = CopyChecked(context, name);
    if (!checked.ok()) {
        return ExtractFailed(NamingWhatIsMissing(
            context.files, checked.error(), {context.programFolder + name, context.updateFolder}));
    }
    if (!checked.value().staged) return Refused(context, name, checked.value());
    if (auto failure = EnterStage(context, RunStage::kFinishing)) return ExtractFailed(*failure);
    if (auto failure =
            checked.value().staged->MoveTo(context.updateFolder + name, context.inUseWaiting)) {
        return ExtractFailed(NamingWhatIsMissing(
            context.files, *failure, {context.programFolder + name, context.updateFolder}));
    }
    return Published(context, texts::kExtractSucceeded, event_id::kExtract, name,
                     checked.value().findings, claimed.value().staying);
}

}  // namespace tarnwick
