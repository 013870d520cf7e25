#include "cmd/command_line_tool.h"

#include <optional>

#include "cmd/console_progress.h"
#include "cmd/installation_status.h"
#include "cmd/report_tool.h"
#include "cmd/status_reader.h"
#include "cmd/tool_texts.h"
#include "core/installation.h"
#include "core/texts.h"
#include "core/write_probe.h"
#include "platform/windows_path.h"
#include "report/workstation_record.h"
#include "server/command_texts.h"
#include "server/commands.h"
#include "server/name_checks.h"
#include "server/printable_name.h"
#include "server/same_folder.h"
#include "server/shared_folder.h"
#include "server/staged_file.h"
#include "server/target_folder.h"
#include "version.h"

namespace tarnwick {
namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";
constexpr wchar_t kJsonOption[] = L"--json";
constexpr wchar_t kVerifyOption[] = L"--verify";
constexpr wchar_t kWaitOption[] = L"--wait=";
constexpr wchar_t kRetryOption[] = L"--retry=";
constexpr wchar_t kConfigOption[] = L"--config=";
constexpr wchar_t kIfChangedOption[] = L"--if-changed";
constexpr wchar_t kReportOption[] = L"--report=";
constexpr long kLongestWaitSeconds = 24L * 60 * 60;

struct CommandShape {
    const wchar_t* name;
    std::size_t arguments;  // after the command's name
};

constexpr CommandShape kSetup{L"setup", 5};
constexpr CommandShape kReset{L"reset", 3};
constexpr CommandShape kExtract{L"extract", 4};
constexpr CommandShape kStatus{L"status", 2};
constexpr CommandShape kConnect{L"connect", 4};

// A call split into its words and its options ("--json", "--wait=SEKUNDEN").
struct Call {
    std::vector<std::wstring> words;  // the command's name first
    bool json = false;
    bool verify = false;
    bool ifChanged = false;  // set-up and extract write only when the folder is not current
    std::optional<std::chrono::seconds> wait;
    std::optional<std::chrono::seconds> retry;
    std::optional<std::wstring> config;  // a published configuration file, for status
    std::optional<std::wstring> report;  // the report folder that status writes a record into
    bool wellFormed = true;
};

std::optional<std::chrono::seconds> WaitSeconds(const std::wstring& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of(L"0123456789") != std::wstring::npos) {
        return std::nullopt;
    }
    const long seconds = std::stol(text);
    if (seconds > kLongestWaitSeconds) return std::nullopt;
    return std::chrono::seconds(seconds);
}

Call Parse(const std::vector<std::wstring>& arguments) {
    Call call;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (i == 0 || argument.rfind(L"--", 0) != 0) {
            call.words.push_back(argument);
        } else if (argument == kJsonOption && !call.json) {
            call.json = true;
        } else if (argument == kVerifyOption && !call.verify) {
            call.verify = true;
        } else if (argument == kIfChangedOption && !call.ifChanged) {
            call.ifChanged = true;
        } else if (argument.rfind(kWaitOption, 0) == 0 && !call.wait) {
            call.wait = WaitSeconds(argument.substr(std::size(kWaitOption) - 1));
            call.wellFormed = call.wellFormed && call.wait.has_value();
        } else if (argument.rfind(kConfigOption, 0) == 0 && !call.config) {
            call.config = argument.substr(std::size(kConfigOption) - 1);
            // Blanks and quotes alone name no file: the drive's root would stand in for it.
            call.wellFormed =
                call.wellFormed && call.config->find_first_not_of(L" \t\"") != std::wstring::npos;
        } else if (argument.rfind(kReportOption, 0) == 0 && !call.report) {
            call.report = argument.substr(std::size(kReportOption) - 1);
            call.wellFormed = call.wellFormed && !IsBlankFolder(*call.report);
        } else if (argument.rfind(kRetryOption, 0) == 0 && !call.retry) {
            call.retry = WaitSeconds(argument.substr(std::size(kRetryOption) - 1));
            call.wellFormed = call.wellFormed && call.retry.has_value();
        } else {
            call.wellFormed = false;
        }
    }
    return call;
}

bool Is(const Call& call, const CommandShape& shape) {
    return !call.words.empty() && call.words[0] == shape.name &&
           call.words.size() == shape.arguments + 1;
}

// Set-up, extract or connect with a folder of blanks and quotes only: no folder at all.
bool LacksFolder(const Call& call) {
    const bool takesFolder = Is(call, kSetup) || Is(call, kExtract) || Is(call, kConnect);
    return takesFolder && IsBlankFolder(call.words.back());
}

bool IsWellFormed(const Call& call) {
    if (!call.wellFormed || LacksFolder(call)) return false;
    for (const std::wstring& word : call.words) {
        if (word.empty()) return false;
    }
    const bool waits = call.wait || call.retry;
    if (Is(call, kStatus)) return !waits && !call.ifChanged;
    if (call.json || call.verify || call.config || call.report) return false;
    if (Is(call, kReset) || Is(call, kConnect)) return !waits && !call.ifChanged;
    return Is(call, kSetup) || Is(call, kExtract);
}

bool IsHelp(const std::wstring& argument) {
    return argument == L"/?" || argument == L"-h" || argument == L"--help";
}

bool IsVersion(const std::wstring& argument) {
    return argument == L"--version" || argument == L"/version";
}

// The folder as the command line names it: cleaned like a typed one, and a relative folder
// taken from the current folder, as command-line programs do.
Result<std::wstring> ResolveFolder(FileSystem& files, const std::wstring& argument) {
    auto full = files.FullPath(NormalizeFolder(argument));
    if (!full.ok()) return full.error();
    return AsFolder(full.value());
}

// The folder under the name that other workstations reach it by: a network drive's folder
// under its share's name, said on standard output; a folder of this computer's drives as it
// is, with a warning. Nothing, after saying why, where a network drive's share is unknown.
std::optional<std::wstring> FolderForOthers(const Services& services, const std::wstring& folder,
                                            TextSink& output, TextSink& errors) {
    auto reachable = FolderForOtherWorkstations(*services.drives, folder);
    if (!reachable.ok()) {
        errors.Write(reachable.error().description + kLineEnd);
        return std::nullopt;
    }
    const ReachableFolder& found = reachable.value();
    if (found.reach == FolderReach::kByUniversalName) {
        output.Write(texts::kUniversalNameBefore + folder + texts::kUniversalNameMiddle +
                     found.folder + texts::kUniversalNameAfter + kLineEnd);
    } else if (found.reach == FolderReach::kThisComputerOnly) {
        errors.Write(texts::kWarning + (texts::kLocalDriveBefore + folder) +
                     texts::kLocalDriveAfter + kLineEnd);
    }
    return found.folder;
}

// Set-up or extract, which write into the folder: they wait for other runs and for readers
// as the call says, show their progress on a console, and stop at Ctrl+C.
CommandOutcome RunWriting(const Call& call, CommandContext& context, TextSink& errors,
                          const ToolSignals& signals) {
    const auto interrupted = signals.interrupted ? signals.interrupted : [] { return false; };
    ConsoleProgress progress(errors, signals.clock);
    context.progress = [&progress, interrupted](std::uint64_t copied, std::uint64_t total) {
        progress.Show(copied, total);
        return !interrupted();
    };
    // Ctrl+C, a closed console, a log-off or shut-down also stop the run between its steps.
    // A copy that waits for the check of its signature says so once, where the progress shows.
    bool checkingShown = false;
    context.enterStage = [&progress, &errors, &checkingShown, interrupted](RunStage stage) {
        if (stage == RunStage::kCheckingSignature && !checkingShown && progress.IsOnConsole()) {
            checkingShown = true;
            progress.Finish();
            errors.Write(texts::kCheckingSignature + std::wstring(kLineEnd));
        }
        return !interrupted();
    };
    // Each wait ends at Ctrl+C and says on standard error what it waits for and how long.
    auto waiting = [&](std::chrono::seconds limit, const wchar_t* before, const wchar_t* middle,
                       const wchar_t* after) {
        Waiting wait;
        wait.limit = limit;
        wait.cancelled = interrupted;
        wait.sleep = signals.sleep;
        wait.announce = [&errors, &progress, limit, before, middle,
                         after](const std::wstring& what) {
            progress.Finish();
            errors.Write(before + what + middle + std::to_wstring(limit.count()) + after +
                         kLineEnd);
        };
        return wait;
    };
    context.lockWaiting =
        waiting(call.wait.value_or(kDefaultLockWait), texts::kWaitingForFolderBefore,
                texts::kWaitingForFolderMiddle, texts::kWaitingForFolderAfter);
    context.inUseWaiting =
        waiting(call.retry.value_or(kDefaultInUseWait), texts::kWaitingForFileBefore,
                texts::kWaitingForFileMiddle, texts::kWaitingForFileAfter);
    context.inUseWaiting.interval = std::chrono::milliseconds(500);
    CommandOutcome outcome =
        Is(call, kSetup) ? SetUpLocalServer(context) : ExtractInstaller(context);
    progress.Finish();
    return outcome;
}

// Whether set-up or extract with --if-changed has nothing to do: the folder, which is not the
// program folder, holds what it would publish, and for set-up the settings name it already.
bool IsAlreadyPublished(const Services& services, SettingsStore& settings,
                        const CommandContext& context, bool setup) {
    if (RefuseSameFolder(services.files, services.programFolder, context.updateFolder)) {
        return false;
    }
    if (setup) {
        const auto folder =
            settings.ReadSetting(texts::kSettingsSection, texts::kLocalUpdateUrlKey);
        const auto config =
            settings.ReadSetting(texts::kSettingsSection, texts::kUpdaterConfigFileKey);
        if (!folder.ok() || folder.value() != context.updateFolder || !config.ok() ||
            config.value() != context.updateConfigFile) {
            return false;
        }
    }
    return HoldsWhatWouldBePublished(services, context.updateFolder, context.updateConfigFile,
                                     setup);
}

// The configuration file that `status --config=` names: a full or relative path whose last
// part is a plain file name.
Result<PublishedConfigFile> ResolvePublishedConfig(FileSystem& files,
                                                   const std::wstring& argument) {
    auto full = files.FullPath(NormalizeFolder(argument));
    if (!full.ok()) return full.error();
    std::wstring path = full.value();
    path.pop_back();  // the "\" that NormalizeFolder appended
    // A full path always holds a "\\"; the name after the last one is checked as the commands
    // check the configuration file's name. The refusal quotes what was typed: the name where
    // the argument ends with it, else the whole argument (a root such as "\" resolves to "Z:",
    // which nobody typed).
    const std::size_t nameStart = path.find_last_of(L'\\') + 1;
    const std::wstring name = path.substr(nameStart);
    if (auto failure = CheckConfigName(name)) {
        const bool typed = !name.empty() && argument.size() >= name.size() &&
                           argument.compare(argument.size() - name.size(), name.size(), name) == 0;
        if (typed) return *failure;
        return Error{failure->code, texts::kInvalidConfigNameBefore + PrintableName(argument) +
                                        texts::kQuotedNameAfter};
    }
    return PublishedConfigFile{path.substr(0, nameStart), name};
}

// Shows the status and, with --report=, writes this workstation's record of it into the
// report folder. A record that cannot be written fails the run after the status is shown.
int ShowStatus(const Call& call, const Services& services, const InstallationStatus& status,
               TextSink& output, TextSink& errors) {
    output.Write(call.json ? StatusAsJson(status) : StatusAsText(status));
    if (!call.report) return kToolSucceeded;
    auto folder = ResolveFolder(services.files, *call.report);
    Status failure = folder.ok() ? ReportWorkstation(services.files, *services.identity,
                                                     folder.value(), StatusJson(status),
                                                     services.utcClock(), L"" TARNWICK_VERSION_TEXT)
                                 : RecordNotWritten(*call.report, folder.error());
    if (!failure) return kToolSucceeded;
    errors.Write(failure->description + kLineEnd);
    return kToolFailed;
}

// The command after the installation record was found and the settings store attached.
int RunAttached(const Call& call, const Services& services, SettingsStore& settings,
                TextSink& output, TextSink& errors, const ToolSignals& signals) {
    const std::vector<std::wstring>& words = call.words;
    if (Is(call, kStatus)) {
        std::optional<PublishedConfigFile> published;
        if (call.config) {
            auto path = ResolvePublishedConfig(services.files, *call.config);
            if (!path.ok()) {
                errors.Write(path.error().description + L"." + kLineEnd);
                return kToolFailed;
            }
            published = path.value();
        }
        const InstallationStatus status = ReadInstallationStatus(
            services, settings,
            call.verify ? InstallerComparison::kContent : InstallerComparison::kMetadata,
            published);
        return ShowStatus(call, services, status, output, errors);
    }
    CommandContext context{services.files,         settings,       services.codePage,
                           services.programFolder, std::wstring(), std::wstring(),
                           std::wstring()};
    context.installers = services.installers;
    context.folderAccess = services.folderAccess;
    context.events = services.events;
    context.maker = words[1];
    context.application = words[2];
    CommandOutcome outcome;
    if (Is(call, kConnect)) {
        auto folder = ResolveFolder(services.files, words[4]);
        if (!folder.ok()) {
            errors.Write(folder.error().description + L"." + kLineEnd);
            return kToolFailed;
        }
        const auto reachable = FolderForOthers(services, folder.value(), output, errors);
        if (!reachable) return kToolFailed;
        context.updateFolder = *reachable;
        context.updateConfigFile = words[3];
        outcome = ConnectToLocalServer(context);
    } else if (Is(call, kReset)) {
        context.updateConfigFile = words[3];
        outcome = ResetToInternet(context);
    } else {
        const bool setup = Is(call, kSetup);
        context.updateConfigFile = words[setup ? 4 : 3];
        context.defaultUpdateUrl = setup ? words[3] : std::wstring();
        auto folder = ResolveFolder(services.files, words.back());
        if (folder.ok()) {
            const auto reachable = FolderForOthers(services, folder.value(), output, errors);
            if (!reachable) return kToolFailed;
            folder = *reachable;
        }
        const std::wstring targetFolder =
            folder.ok() ? folder.value() : NormalizeFolder(words.back());
        context.updateFolder = targetFolder;
        // Before the write probe, which creates a file: a current folder stays untouched.
        if (call.ifChanged && folder.ok() &&
            IsAlreadyPublished(services, settings, context, setup)) {
            output.Write(texts::kAlreadyPublishedBefore + targetFolder +
                         texts::kAlreadyPublishedAfter + kLineEnd);
            return kToolSucceeded;
        }
        const Status failure =
            folder.ok() ? WriteProbe(services.files).Check(targetFolder) : Status(folder.error());
        if (failure) {
            errors.Write(texts::kFolderNotWritableBefore + targetFolder +
                         texts::kFolderNotWritableMiddle + failure->description + L"." + kLineEnd);
            return kToolFailed;
        }
        outcome = RunWriting(call, context, errors, signals);
    }
    (outcome.succeeded ? output : errors).Write(outcome.message + kLineEnd);
    if (outcome.publishedInstaller) {
        output.Write(texts::kPublishedVersionBefore + *outcome.publishedInstaller +
                     texts::kPublishedVersionMiddle +
                     outcome.installerVersion.value_or(texts::kNoVersion) + kLineEnd);
    }
    if (!outcome.warning.empty()) errors.Write(texts::kWarning + outcome.warning + kLineEnd);
    for (const std::wstring& warning : outcome.leftoverWarnings) {
        errors.Write(texts::kWarning + warning + kLineEnd);
    }
    return outcome.succeeded ? kToolSucceeded : kToolFailed;
}

int RunCall(const std::vector<std::wstring>& arguments, const Services& services, TextSink& output,
            TextSink& errors, const ToolSignals& signals) {
    if (arguments.size() == 1 && IsHelp(arguments[0])) {
        output.Write(texts::kToolUsage);
        return kToolSucceeded;
    }
    if (arguments.size() == 1 && IsVersion(arguments[0])) {
        output.Write(texts::kToolVersionBefore + std::wstring(L"" TARNWICK_VERSION_TEXT) +
                     kLineEnd);
        return kToolSucceeded;
    }
    if (!arguments.empty() && arguments[0] == kReportCommand) {
        return RunReportTool(arguments, services, output, errors);
    }
    const Call call = Parse(arguments);
    if (!IsWellFormed(call)) {
        if (LacksFolder(call)) errors.Write(texts::kFolderMissing);
        errors.Write(texts::kToolUsage);
        return kToolWrongUsage;
    }
    try {
        const std::wstring& hersteller = call.words[1];
        const std::wstring& anwendung = call.words[2];
        auto reader = services.createRegistryReader();
        if (!IsInstalled(*reader, hersteller, anwendung)) {
            if (Is(call, kStatus)) {
                return ShowStatus(call, services, InstallationStatus(), output, errors);
            }
            errors.Write(texts::kNotInstalled + std::wstring(kLineEnd));
            return kToolFailed;
        }
        auto settings = services.createSettingsStore();
        settings->Attach(hersteller, anwendung);
        if (!settings->IsAttached()) {
            errors.Write(texts::kNotAttached + std::wstring(kLineEnd));
            return kToolFailed;
        }
        return RunAttached(call, services, *settings, output, errors, signals);
    } catch (const UnexpectedError& failure) {
        errors.Write(texts::kUnexpectedError + failure.error().description + kLineEnd);
        return kToolFailed;
    }
}

}  // namespace

int RunCommandLineTool(const std::vector<std::wstring>& arguments, const Services& services,
                       TextSink& output, TextSink& errors, const ToolSignals& signals) {
    const int exitCode = RunCall(arguments, services, output, errors, signals);
    // A script must not take a report it never received for success.
    if (exitCode == kToolSucceeded && (output.HasFailed() || errors.HasFailed())) {
        return kToolFailed;
    }
    return exitCode;
}

}  // namespace tarnwick
