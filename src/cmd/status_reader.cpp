#include "cmd/status_reader.h"

#include "core/installation.h"
#include "core/texts.h"
#include "platform/windows_path.h"
#include "server/command_texts.h"
#include "server/commands.h"
#include "server/published_folder.h"
#include "server/staged_file.h"

namespace tarnwick {
namespace {

// A file system that keeps times more coarsely than the program folder's (FAT keeps two
// seconds, some servers whole seconds) must not make a faithful copy look stale.
constexpr std::uint64_t kWriteTimeTolerance = 2 * 10000000;

bool IsSameWriteTime(std::uint64_t first, std::uint64_t second) {
    return (first > second ? first - second : second - first) <= kWriteTimeTolerance;
}

bool Exists(FileSystem& files, const std::wstring& path) { return files.OpenForReading(path).ok(); }

// Whether the folder holds the installer that set-up would copy from the program folder now;
// nothing when the program folder has none to compare with.
std::optional<bool> IsInstallerCurrent(const Services& services, const std::wstring& folder,
                                       const std::wstring& configName,
                                       InstallerComparison comparison) {
    FileSystem& files = services.files;
    auto name =
        ReadInstallerNameFrom(files, services.programFolder + configName, services.codePage);
    if (!name.ok() || !IsPlainFileName(name.value())) return std::nullopt;
    const std::wstring source = services.programFolder + name.value();
    const std::wstring published = folder + name.value();
    auto sourceFacts = files.FactsOf(source);
    if (!sourceFacts.ok() || sourceFacts.value().kind != EntryKind::kFile) return std::nullopt;
    auto publishedFacts = files.FactsOf(published);
    if (!publishedFacts.ok() || publishedFacts.value().kind != EntryKind::kFile ||
        publishedFacts.value().size != sourceFacts.value().size) {
        return false;
    }
    if (comparison == InstallerComparison::kMetadata) {
        return IsSameWriteTime(publishedFacts.value().lastWrite, sourceFacts.value().lastWrite);
    }
    auto same = HaveSameContent(files, source, published);
    return same.ok() && same.value();
}

// Whether the folder's configuration file is what set-up would write now; nothing when the
// program folder has none to compare with.
std::optional<bool> IsConfigCurrent(const Services& services, const std::wstring& folder,
                                    const std::wstring& configName) {
    if (!IsPlainFileName(configName)) return std::nullopt;
    const std::wstring source = services.programFolder + configName;
    if (!Exists(services.files, source)) return std::nullopt;
    auto current =
        IsCurrentRewrite(services.files, source, folder + configName, folder, services.codePage);
    return current.ok() && current.value();
}

}  // namespace

bool HoldsWhatWouldBePublished(const Services& services, const std::wstring& folder,
                               const std::wstring& configName, bool withConfig) {
    if (!IsPlainFileName(configName)) return false;
    if (withConfig && !IsConfigCurrent(services, folder, configName).value_or(false)) {
        return false;
    }
    return IsInstallerCurrent(services, folder, configName, InstallerComparison::kMetadata)
        .value_or(false);
}

InstallationStatus ReadInstallationStatus(const Services& services, SettingsStore& settings,
                                          InstallerComparison comparison,
                                          const std::optional<PublishedConfigFile>& published) {
    FileSystem& files = services.files;
    InstallationStatus status;
    status.installed = true;
    status.localUpdateUrl =
        ValueOrThrow(settings.ReadSetting(texts::kSettingsSection, texts::kLocalUpdateUrlKey));
    status.updaterConfigFile =
        ValueOrThrow(settings.ReadSetting(texts::kSettingsSection, texts::kUpdaterConfigFileKey));
    if (status.localUpdateUrl.empty() && !published) return status;
    const std::wstring folder = published ? published->folder : AsFolder(status.localUpdateUrl);
    const std::wstring configName = published ? published->name : status.updaterConfigFile;
    const std::wstring configPath = folder + configName;
    status.configFilePresent = !configName.empty() && Exists(files, configPath);
    auto name = *status.configFilePresent
                    ? ReadInstallerNameFrom(files, configPath, services.codePage)
                    : Result<std::wstring>(std::wstring());
    status.installerFileName = name.ok() ? name.value() : std::wstring();
    // From the folder's metadata: status never opens an installer unless told to verify it.
    auto installer = status.installerFileName->empty()
                         ? Result<FileFacts>(FileFacts{})
                         : files.FactsOf(folder + *status.installerFileName);
    status.installerPresent = installer.ok() && installer.value().kind == EntryKind::kFile;
    auto leftovers = FindLeftovers(files, folder);
    status.temporaryFiles = leftovers.ok() ? leftovers.value() : std::vector<std::wstring>();
    status.installerCurrent = IsInstallerCurrent(services, folder, configName, comparison);
    status.installerComparedByContent = comparison == InstallerComparison::kContent;
    status.configCurrent = IsConfigCurrent(services, folder, configName);
    return status;
}

}  // namespace tarnwick
