#include "cmd/status_reader.h"

#include <future>

#include "core/installation.h"
#include "core/texts.h"
#include "platform/windows_path.h"
#include "server/command_texts.h"
#include "server/commands.h"
#include "server/folder_lock.h"
#include "server/installer_trust.h"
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

bool IsFile(FileSystem& files, const std::wstring& path) {
    auto kind = files.KindOf(path);
    return kind.ok() && kind.value() == EntryKind::kFile;
}

bool Exists(FileSystem& files, const std::wstring& path) { return files.OpenForReading(path).ok(); }

bool IsMissing(const Error& error) {
    return error.code == win32_error::kFileNotFound || error.code == win32_error::kPathNotFound;
}

// The temporary files that the next set-up or extract will leave, with the reason. While a run
// may hold the folder, its own temporary files are open: then only a look that it does not
// notice, and a file in use says nothing about the next run.
std::vector<KeptFile> KeptLeftovers(FileSystem& files, const std::wstring& folder,
                                    const std::vector<std::wstring>& leftovers) {
    auto lock = files.FactsOf(folder + kLockFileName);
    const bool runMayHoldFolder = !lock.ok() || lock.value().kind != EntryKind::kMissing;
    const OwnFileUse use = runMayHoldFolder ? OwnFileUse::kAny : OwnFileUse::kRemoval;
    std::vector<KeptFile> kept;
    for (const std::wstring& name : leftovers) {
        Status failure = files.CheckOwnFile(folder + name, use);
        if (failure && failure->code != win32_error::kSharingViolation) {
            kept.push_back(KeptFile{name, failure->description});
        }
    }
    return kept;
}

// Why the folder's lock file keeps set-up and extract out; empty when it does not.
std::wstring LockFileProblemOf(FileSystem& files, const std::wstring& folder) {
    Status failure = files.CheckOwnFile(folder + kLockFileName, OwnFileUse::kLock);
    if (!failure) return std::wstring();
    Status problem = LockFileProblem(files, folder, *failure);
    return problem ? problem->description : std::wstring();
}

// An installer opened once, for every look status takes at it: its version, signer, signature
// and comparison all come from this one open file, so that one report never mixes two builds.
struct OpenedInstaller {
    std::wstring path;
    std::unique_ptr<InputFile> file;  // empty where no file stands there or it cannot be opened
    std::wstring unreadable;          // why a file that stands there cannot be opened
};

OpenedInstaller OpenInstaller(FileSystem& files, const std::wstring& path) {
    OpenedInstaller opened{path, nullptr, std::wstring()};
    if (!IsFile(files, path)) return opened;
    auto file = files.OpenForReading(path);
    if (file.ok()) {
        opened.file = std::move(file.value());
    } else {
        opened.unreadable = file.error().description;
    }
    return opened;
}

// The program folder's installer, where its configuration file names one.
OpenedInstaller OpenProgramFolderInstaller(const Services& services,
                                           const std::wstring& configName) {
    auto name = ProgramFolderInstallerName(services.files, services.programFolder, configName,
                                           services.codePage);
    if (!name) return OpenedInstaller{};
    return OpenInstaller(services.files, services.programFolder + *name);
}

// Where set-up would publish the program folder's installer `own` in `folder`.
std::wstring BesideIn(const Services& services, const OpenedInstaller& own,
                      const std::wstring& folder) {
    return folder + own.path.substr(services.programFolder.size());
}

// Kind, size and last-write time of an installer. An open one tells them itself, so that they
// describe the build whose version and signer are reported, whatever a publisher has moved
// under its name since. One that stands there but cannot be opened is looked at by its name:
// nothing else of the report comes from it.
Result<FileFacts> FactsOf(FileSystem& files, OpenedInstaller& installer) {
    if (installer.file) return installer.file->Facts();
    if (!installer.unreadable.empty()) return files.FactsOf(installer.path);
    return FileFacts{};
}

// Whether the folder's installer `published` is the one that set-up would copy from the
// program folder (`source`) now; nothing when the program folder has none to compare with, or
// when a byte-for-byte comparison cannot read one of the two (`why` says so then). Every fact
// and byte compared comes from the open files.
std::optional<bool> IsInstallerCurrent(FileSystem& files, OpenedInstaller& source,
                                       OpenedInstaller& published, InstallerComparison comparison,
                                       std::wstring& why) {
    if (source.path.empty()) return std::nullopt;
    auto sourceFacts = FactsOf(files, source);
    if (!sourceFacts.ok() || sourceFacts.value().kind != EntryKind::kFile) return std::nullopt;
    auto publishedFacts = FactsOf(files, published);
    if (!publishedFacts.ok() || publishedFacts.value().kind != EntryKind::kFile ||
        publishedFacts.value().size != sourceFacts.value().size) {
        return false;
    }
    if (comparison == InstallerComparison::kMetadata) {
        return IsSameWriteTime(publishedFacts.value().lastWrite, sourceFacts.value().lastWrite);
    }
    for (const OpenedInstaller* installer : {&source, &published}) {
        if (!installer->file) {
            why = installer->unreadable + L": \"" + installer->path + L"\"";
            return std::nullopt;
        }
    }
    auto same = HaveSameContent(*source.file, *published.file);
    if (!same.ok()) {
        why = same.error().description;
        return std::nullopt;
    }
    return same.value();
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
    if (!current.ok() || !current.value()) return false;
    // A file rewritten from a shorter default URL matches the program folder's file as well,
    // and leads below the folder ("…\app/"): it counts only where it leads into the folder
    // as connect judges it, and one that another reader may read otherwise is never current.
    auto published = ReadPublishedConfig(services.files, folder, configName, services.codePage);
    return published.ok() && published.value().addressesOfFolder > 0 &&
           published.value().otherAddress.empty() && !published.value().ambiguity;
}

// Compares the two installers and, when told to compare by content, checks the published
// one's signature beside the comparison, on a second thread; takes their versions and signer.
// Every answer comes from the one open file of each installer. The signature is checked on
// the published file itself, even where it is the same as the program folder's: that is
// what the workstations run.
void ReadInstallers(const Services& services, const std::wstring& folder,
                    const std::wstring& configName, InstallerComparison comparison,
                    InstallationStatus& status) {
    InstallerExaminer& examiner = *services.installers;
    OpenedInstaller own = OpenProgramFolderInstaller(services, configName);
    OpenedInstaller published =
        *status.installerPresent ? OpenInstaller(services.files, folder + *status.installerFileName)
                                 : OpenedInstaller{folder + *status.installerFileName, nullptr, {}};
    if (own.file) {
        status.installerVersion = examiner.FileVersion(own.path, *own.file);
        status.installerSigner = examiner.SignerSubject(own.path, *own.file);
    }
    if (!published.unreadable.empty()) status.publishedInstallerUnreadable = published.unreadable;
    std::future<PublishedSignatureCheck> check;
    if (published.file) {
        status.publishedInstallerVersion = examiner.FileVersion(published.path, *published.file);
        if (comparison == InstallerComparison::kContent) {
            check = std::async(std::launch::async, [&] {
                return CheckPublishedSignature(examiner, published.path, *published.file,
                                               status.installerSigner);
            });
        }
    }
    // Set-up would publish the program folder's installer under its own name: a folder whose
    // configuration file names another is compared under that name.
    OpenedInstaller underOwnName;
    OpenedInstaller* compared = &published;
    if (!own.path.empty() && BesideIn(services, own, folder) != published.path) {
        underOwnName = OpenInstaller(services.files, BesideIn(services, own, folder));
        compared = &underOwnName;
    }
    status.installerCurrent = IsInstallerCurrent(services.files, own, *compared, comparison,
                                                 status.installerNotComparable);
    if (check.valid()) status.publishedInstallerSignature = check.get().signature;
}

}  // namespace

bool HoldsWhatWouldBePublished(const Services& services, const std::wstring& folder,
                               const std::wstring& configName, bool withConfig) {
    if (!IsPlainFileName(configName)) return false;
    if (withConfig && !IsConfigCurrent(services, folder, configName).value_or(false)) {
        return false;
    }
    OpenedInstaller own = OpenProgramFolderInstaller(services, configName);
    if (own.path.empty()) return false;
    OpenedInstaller published = OpenInstaller(services.files, BesideIn(services, own, folder));
    // Size and time first, which cost nothing; where they agree, every byte, so that a file
    // altered in place without changing either is still replaced.
    std::wstring notComparable;
    for (const InstallerComparison comparison :
         {InstallerComparison::kMetadata, InstallerComparison::kContent}) {
        if (!IsInstallerCurrent(services.files, own, published, comparison, notComparable)
                 .value_or(false)) {
            return false;
        }
    }
    return true;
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
    // Nothing stands at a name that no folder can have: its files are missing, never
    // unreadable, and no lock keeps anyone out.
    status.localUpdateFolderValid = IsPossiblePath(folder);
    const bool readable = !configName.empty() && *status.localUpdateFolderValid;
    auto name = readable ? ReadInstallerNameFrom(files, configPath, services.codePage)
                         : Result<std::wstring>(SystemError(win32_error::kFileNotFound));
    // A file that is there but cannot be read is present, with the reason.
    status.configFilePresent = name.ok() || !IsMissing(name.error());
    status.configFileUnreadable =
        name.ok() || IsMissing(name.error()) ? std::wstring() : name.error().description;
    status.installerFileName = name.ok() ? name.value() : std::wstring();
    // From the folder's metadata; what is reported of the installer itself comes from the file
    // opened once below.
    auto installer = status.installerFileName->empty()
                         ? Result<FileFacts>(FileFacts{})
                         : files.FactsOf(folder + *status.installerFileName);
    status.installerPresent = installer.ok() && installer.value().kind == EntryKind::kFile;
    status.temporaryFiles = std::vector<std::wstring>();
    status.temporaryFilesKept = std::vector<KeptFile>();
    status.lockFileProblem = std::wstring();
    if (*status.localUpdateFolderValid) {
        auto leftovers = FindLeftovers(files, folder);
        if (leftovers.ok()) status.temporaryFiles = leftovers.value();
        status.temporaryFilesKept = KeptLeftovers(files, folder, *status.temporaryFiles);
        status.lockFileProblem = LockFileProblemOf(files, folder);
    }
    status.installerComparedByContent = comparison == InstallerComparison::kContent;
    status.configCurrent = IsConfigCurrent(services, folder, configName);
    ReadInstallers(services, folder, configName, comparison, status);
    auto acl = services.folderAccess->ReadAcl(folder);
    if (acl.ok()) status.folderWritableByUsers = IsWritableByUsers(acl.value());
    return status;
}

}  // namespace tarnwick
