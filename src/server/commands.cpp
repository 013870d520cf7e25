#include "server/commands.h"

#include "server/command_texts.h"
#include "server/config_rewrite.h"
#include "server/installer_entry.h"
#include "server/same_folder.h"
#include "server/staged_file.h"

namespace tarnwick {
namespace {

CommandOutcome Succeeded(const wchar_t* message) {
    return CommandOutcome{true, message, MessageIcon::kInformation};
}

CommandOutcome SetupFailed(const Error& error, const wchar_t* stage) {
    return CommandOutcome{false, error.description + L" " + stage + L".",
                          MessageIcon::kExclamation};
}

CommandOutcome ExtractFailed(const Error& error) {
    return CommandOutcome{
        false, texts::kExtractFailedBefore + error.description + texts::kExtractFailedAfter,
        MessageIcon::kExclamation};
}

}  // namespace

Result<std::wstring> ReadInstallerNameFrom(FileSystem& files, const std::wstring& path,
                                           unsigned codePage) {
    auto file = files.OpenForReading(path);
    if (!file.ok()) return file.error();
    return ScanInstallerName(*file.value(), codePage);
}

CommandOutcome SetUpLocalServer(const CommandContext& context) {
    const wchar_t* stage = texts::kStageConfigCopy;
    auto installerName = RewriteForLocalServer(
        context.files,
        RewriteRequest{context.programFolder, context.updateFolder, context.updateConfigFile,
                       context.defaultUpdateUrl, context.codePage});
    if (!installerName.ok()) return SetupFailed(installerName.error(), stage);

    stage = texts::kStageInstallerCopy;
    const std::wstring& name = installerName.value();
    if (auto failure =
            CopyStaged(context.files, context.programFolder + name, context.updateFolder, name)) {
        return SetupFailed(*failure, stage);
    }
    if (auto failure = context.settings.WriteSetting(
            texts::kSettingsSection, texts::kLocalUpdateUrlKey, context.updateFolder)) {
        return SetupFailed(*failure, stage);
    }
    if (auto failure = context.settings.WriteSetting(
            texts::kSettingsSection, texts::kUpdaterConfigFileKey, context.updateConfigFile)) {
        return SetupFailed(*failure, stage);
    }
    return Succeeded(texts::kSetupSucceeded);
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
    return Succeeded(texts::kResetSucceeded);
}

CommandOutcome ExtractInstaller(const CommandContext& context) {
    if (auto failure =
            RefuseSameFolder(context.files, context.programFolder, context.updateFolder)) {
        return ExtractFailed(*failure);
    }
    auto installerName = ReadInstallerNameFrom(
        context.files, context.programFolder + context.updateConfigFile, context.codePage);
    if (!installerName.ok()) return ExtractFailed(installerName.error());
    const std::wstring& name = installerName.value();
    if (auto failure =
            CopyStaged(context.files, context.programFolder + name, context.updateFolder, name)) {
        return ExtractFailed(*failure);
    }
    return Succeeded(texts::kExtractSucceeded);
}

}  // namespace tarnwick
