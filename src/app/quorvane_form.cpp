#include "app/quorvane_form.h"

#include <algorithm>

#include "app/progress_text.h"
#include "app/texts.h"
#include "core/installation.h"
#include "platform/token_splitter.h"
#include "server/command_texts.h"
#include "server/commands.h"
#include "server/shared_folder.h"
#include "server/target_folder.h"

namespace tarnwick {
namespace {

constexpr int kInstallerInfoLabel = 3;

std::wstring ReplaceAll(std::wstring text, const std::wstring& find, const std::wstring& with) {
    for (std::size_t at = text.find(find); at != std::wstring::npos;
         at = text.find(find, at + with.size())) {
        text.replace(at, find.size(), with);
    }
    return text;
}

}  // namespace

frmQuorvane::frmQuorvane(View& view, std::wstring argumentText, Services services)
    : view_(view),
      argumentText_(std::move(argumentText)),
      services_(std::move(services)),
      probes_(services_.createProbeRunner()),
      commands_(services_.createCommandRunner()) {}

LoadOutcome frmQuorvane::Form_Load() {
    std::wstring arguments = argumentText_;
    TokenSplitter splitter;
    const std::wstring delimiter = L" ";
    const std::wstring quote = L"\"";
    state_.Hersteller = splitter.NextToken(arguments, delimiter, quote);
    state_.Anwendung = splitter.NextToken(arguments, delimiter, quote);
    state_.DefaultUpdateURL = splitter.NextToken(arguments, delimiter, quote);
    state_.UpdateConfigFile = splitter.NextToken(arguments, delimiter, quote);
    if (state_.Hersteller.empty() || state_.Anwendung.empty() || state_.DefaultUpdateURL.empty() ||
        state_.UpdateConfigFile.empty()) {
        view_.ShowMessage(texts::kUsage, MessageIcon::kCritical, texts::kDefaultTitle);
        return LoadOutcome::kEndProcess;
    }

    registryReader_ = services_.createRegistryReader();
    if (!IsInstalled(*registryReader_, state_.Hersteller, state_.Anwendung)) {
        view_.ShowMessage(texts::kNotInstalled, MessageIcon::kCritical, texts::kWindowCaption);
        return LoadOutcome::kEndProcess;
    }

    settingsStore_ = services_.createSettingsStore();
    settingsStore_->Attach(state_.Hersteller, state_.Anwendung);
    if (!settingsStore_->IsAttached()) {
        view_.ShowMessage(texts::kNotAttached, MessageIcon::kCritical, texts::kWindowCaption);
        return LoadOutcome::kEndProcess;
    }

    state_.UpdateFolder = ValueOrThrow(
        settingsStore_->ReadSetting(texts::kSettingsSection, texts::kLocalUpdateUrlKey));
    view_.SetFolderText(state_.UpdateFolder);
    ReadInstallerName();
    state_.UpdateFolder = NormalizeFolder(view_.FolderText());
    CheckUpdateFolder();
    // A probe that has not answered yet leaves set-up off; its answer arrives as an event.
    TakeProbeOutcome();
    view_.EnableButton(Button::kSetup, state_.FolderWritable);
    return LoadOutcome::kShowWindow;
}

void frmQuorvane::ReadInstallerName() {
    auto name = ReadInstallerNameFrom(
        services_.files, services_.programFolder + state_.UpdateConfigFile, services_.codePage);
    // A file that cannot be read and one without an entry alike leave the caption as it was.
    if (!name.ok() || name.value().empty()) {
        state_.InstallerKnown = false;
        return;
    }
    view_.SetInfoCaption(kInstallerInfoLabel, ReplaceAll(view_.InfoCaption(kInstallerInfoLabel),
                                                         texts::kInstallerMarker, name.value()));
    state_.InstallerKnown = true;
}

void frmQuorvane::CheckUpdateFolder() { probes_->Start(NormalizeFolder(view_.FolderText())); }

bool frmQuorvane::TakeProbeOutcome() {
    auto outcome = probes_->TakeOutcome();
    // A probe of a folder that the field no longer shows decides nothing.
    if (!outcome || outcome->folder != NormalizeFolder(view_.FolderText())) return false;
    state_.UpdateFolder = outcome->folder;
    state_.FolderWritable = !outcome->failure;
    const bool typed = !IsBlankFolder(view_.FolderText());
    view_.ShowFolderProblem(outcome->failure && typed ? outcome->failure->description : L"");
    return true;
}

void frmQuorvane::RefreshButtons() {
    view_.EnableButton(Button::kSetup, state_.FolderWritable);
    view_.EnableButton(Button::kCopy, state_.FolderWritable && state_.InstallerKnown);
}

// Until a tick has probed the new text, the folder counts as unchecked: no command may write
// into the folder that an earlier tick probed while the field shows another, and the field
// names no problem of a folder that it no longer shows.
void frmQuorvane::txtUpdateFolder_Change() {
    view_.ShowFolderProblem(L"");
    state_.FolderWritable = false;
    view_.EnableButton(Button::kSetup, false);
    view_.EnableButton(Button::kCopy, false);
}

void frmQuorvane::probe_Finished() {
    if (state_.CommandRunning) return;
    if (TakeProbeOutcome()) RefreshButtons();
}

// Takes a result that arrived without its notice being handled (during a message box, say),
// starts the next probe, and takes its result at once when it was quick enough. While a
// command runs, the folder stays as the command found it.
void frmQuorvane::tmrHelp_Timer() {
    if (state_.CommandRunning) return;
    probe_Finished();
    CheckUpdateFolder();
    probe_Finished();
}

CommandContext frmQuorvane::CommandContextNow() {
    CommandContext context{services_.files,         *settingsStore_,     services_.codePage,
                           services_.programFolder, state_.UpdateFolder, state_.UpdateConfigFile,
                           state_.DefaultUpdateURL};
    context.installers = services_.installers;
    context.folderAccess = services_.folderAccess;
    context.events = services_.events;
    context.maker = state_.Hersteller;
    context.application = state_.Anwendung;
    return context;
}

void frmQuorvane::Finish(const CommandOutcome& outcome) {
    // A cancel is the user's own wish, not a failure.
    if (outcome.cancelled) {
        view_.ShowMessage(texts::kCancelled, MessageIcon::kInformation, texts::kDefaultTitle);
    } else {
        view_.ShowMessage(outcome.message, outcome.icon, texts::kDefaultTitle);
    }
    if (!outcome.warning.empty()) {
        view_.ShowMessage(outcome.warning, MessageIcon::kExclamation, texts::kDefaultTitle);
    }
    if (outcome.succeeded) {
        view_.CloseWindow();
    } else {
        view_.FocusFolderField();
    }
}

void frmQuorvane::StartCommand(CommandOutcome (*command)(const CommandContext&),
                               const wchar_t* headline) {
    if (state_.CommandUnderWay || !state_.FolderWritable) return;
    state_.CommandUnderWay = true;
    if (!TakeFolderForOthers()) {
        state_.CommandUnderWay = false;
        return;
    }
    RunCommand(command, headline);
}

// A network drive's folder is published under its share's name, which the field shows from
// then on; one whose share is unknown is refused.
bool frmQuorvane::TakeFolderForOthers() {
    auto reachable = FolderForOtherWorkstations(*services_.drives, state_.UpdateFolder);
    if (!reachable.ok()) {
        view_.ShowMessage(reachable.error().description, MessageIcon::kCritical,
                          texts::kDefaultTitle);
        view_.FocusFolderField();
        return false;
    }
    if (reachable.value().reach != FolderReach::kByUniversalName) return true;
    view_.SetFolderText(reachable.value().folder);
    state_.UpdateFolder = reachable.value().folder;
    return true;
}

void frmQuorvane::RunCommand(CommandOutcome (*command)(const CommandContext&),
                             const wchar_t* headline) {
    run_ = std::make_shared<RunMonitor>();
    progressHeadline_ = headline;
    progressShown_ = 0;
    CommandContext context = CommandContextNow();
    context.progress = [run = run_](std::uint64_t copied, std::uint64_t total) {
        return run->Report(copied, total);
    };
    context.enterStage = [run = run_](RunStage stage) { return run->Enter(stage); };
    state_.CommandRunning = true;
    commandStarted_ = services_.clock();
    view_.SetBusy(true);
    commands_->Start([command, context = std::move(context)] { return command(context); });
    // A runner that ran it in line has its outcome already.
    command_Finished();
}

void frmQuorvane::command_Finished() {
    if (!state_.CommandRunning) return;
    auto outcome = commands_->TakeOutcome();
    if (!outcome) return;
    state_.CommandRunning = false;
    view_.HideProgress();
    view_.SetBusy(false);
    Finish(*outcome);
    state_.CommandUnderWay = false;
}

// The progress window appears after a quiet moment, whatever the run is doing then, so that
// a run that waits on a slow server can be watched and cancelled like a long copy.
void frmQuorvane::progress_Timer() {
    constexpr std::chrono::milliseconds kQuietTime{700};
    if (!state_.CommandRunning) return;
    const auto elapsed = services_.clock() - commandStarted_;
    if (elapsed < kQuietTime) return;
    const ProgressShown shown = DescribeProgress(run_->Now(), elapsed);
    // A cancel or a new stage does not take back what was done: the bar never goes back.
    progressShown_ = std::max(progressShown_, shown.percent);
    view_.ShowProgress(progressHeadline_, progressShown_, shown.text, shown.cancellable);
}

void frmQuorvane::cmdCancelCopy_Click() {
    if (state_.CommandRunning) run_->RequestCancel();
}

void frmQuorvane::CloseOrCancel() {
    if (state_.CommandRunning) {
        run_->RequestCancel();
        return;
    }
    // A command's message is open: the window closes only after it. The picker, which
    // changes nothing, closes with the window.
    if (state_.CommandUnderWay && !picking_) return;
    view_.CloseWindow();
}

void frmQuorvane::Form_QueryUnload() { CloseOrCancel(); }

// Whatever the system does after the session's end, the run leaves no temporary file: it is
// cancelled and waited for (a run already finishing completes its pair). Nothing is shown.
void frmQuorvane::Form_EndSession() {
    if (!state_.CommandRunning) return;
    run_->RequestCancel();
    commands_->WaitUntilFinished();
    state_.CommandRunning = false;
    state_.CommandUnderWay = false;
    view_.HideProgress();
    view_.SetBusy(false);
    commands_->TakeOutcome();
}

void frmQuorvane::cmdSetup_Click() { StartCommand(SetUpLocalServer, texts::kProgressSetupTitle); }

void frmQuorvane::cmdReset_Click() {
    if (state_.CommandUnderWay) return;
    state_.CommandUnderWay = true;
    Finish(ResetToInternet(CommandContextNow()));
    state_.CommandUnderWay = false;
}

// Until the first tick the extract button is enabled whatever the folder; a folder that the
// last probe did not pass (the empty field gives "\", the root of the current drive) is no
// target for the installer.
void frmQuorvane::cmdCopy_Click() { StartCommand(ExtractInstaller, texts::kProgressExtractTitle); }

void frmQuorvane::cmdBrowse_Click() {
    if (state_.CommandUnderWay) return;
    state_.CommandUnderWay = true;
    picking_ = true;
    const std::wstring folder =
        ValueOrThrow(view_.PickFolder(texts::kWindowCaption, NormalizeFolder(view_.FolderText())));
    picking_ = false;
    state_.CommandUnderWay = false;
    if (!folder.empty()) view_.SetFolderText(folder);
    view_.FocusFolderField();
}

void frmQuorvane::cmdCancel_Click() { CloseOrCancel(); }

}  // namespace tarnwick
