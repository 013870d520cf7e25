// The three server commands: set up the local update server, reset to updates from the
// internet, extract the installer. Each returns the message to show.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "platform/file_system.h"
#include "platform/folder_access.h"
#include "platform/installer_examiner.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "server/folder_lock.h"

namespace tarnwick {

// The stages of set-up and extract in order, as the window shows them. Until kFinishing a run
// can be cancelled and leaves the folder as it was; from then on files take their final names.
// kCheckingSignature: the installer is copied, the check of its signature not yet done.
enum class RunStage {
    kCheckingFolder,
    kWritingConfig,
    kCopyingInstaller,
    kCheckingSignature,
    kFinishing
};

struct CommandContext {
    FileSystem& files;
    SettingsStore& settings;
    unsigned codePage;
    std::wstring programFolder;     // ends in "\"
    std::wstring updateFolder;      // ends in "\"
    std::wstring updateConfigFile;  // file name of the updater configuration file
    std::wstring defaultUpdateUrl;
    // Told how far the installer copy is; returning false cancels it.
    CopyProgress progress = {};
    // Told when set-up or extract enters a stage; returning false cancels the run there.
    std::function<bool(RunStage)> enterStage = {};
    // How set-up and extract wait for a folder that another run is writing into.
    Waiting lockWaiting = {};
    // How set-up and extract wait for a file they replace that a reader has open.
    Waiting inUseWaiting = {};
    // Reads the installers' signatures and versions, and who may write the update folder.
    std::shared_ptr<InstallerExaminer> installers = CreateSystemInstallerExaminer();
    std::shared_ptr<FolderAccessReader> folderAccess = CreateSystemFolderAccessReader();
    // Where each successful change is recorded, with the maker and application it was for.
    std::shared_ptr<EventSink> events = CreateSystemEventSink();
    std::wstring maker = {};
    std::wstring application = {};
};

struct CommandOutcome {
    bool succeeded = false;
    std::wstring message;
    MessageIcon icon = MessageIcon::kInformation;
    bool cancelled = false;  // stopped on request, before anything took its final name
    // After a set-up or extract: the installer now in the folder and its version.
    std::optional<std::wstring> publishedInstaller = {};
    std::optional<std::wstring> installerVersion = {};
    // Shown after the message: every user may write into the folder.
    std::wstring warning = {};
    // Shown after the message: files of killed runs that the clean-up could not remove.
    std::vector<std::wstring> leftoverWarnings = {};
};

// Rewrites the configuration file into the update folder, copies the installer beside it
// and records the folder. A failure names the stage it happened in; one before both files are
// complete leaves both earlier files in the folder as they were.
// The names of both files must be plain file names and what stands at them in either folder
// a file or nothing; anything else is refused before it is written or copied. Set-up and
// extract read the installer's name and open the installer once, after they hold the folder,
// and check the signature of the bytes they copy while they copy them: an installer whose
// signature does not verify, or whose signer's chain this computer does not trust, is
// refused and its copy removed, the folder's earlier files kept (an unsigned one they
// publish). They warn when every user may write into the folder.
CommandOutcome SetUpLocalServer(const CommandContext& context);

// Records that updates come from the internet again. A settings failure is not caught: it
// leaves as UnexpectedError.
CommandOutcome ResetToInternet(const CommandContext& context);

// Copies the installer named in the configuration file into the update folder.
CommandOutcome ExtractInstaller(const CommandContext& context);

// Points this user's settings at `updateFolder`, which set-up published: its configuration
// file must lead into it and the installer it names must lie beside it. Reads the folder
// only; writes the two settings as set-up does unless they hold these values already. Before
// it writes them it verifies the folder's installer: one whose signature does not verify is
// refused, and so is an unsigned one or one of another signer while the program folder's
// installer is signed.
CommandOutcome ConnectToLocalServer(const CommandContext& context);

// The installer name that the configuration file in the program folder gives now.
Result<std::wstring> ReadInstallerNameFrom(FileSystem& files, const std::wstring& path,
                                           unsigned codePage);

}  // namespace tarnwick
