// The window frmQuorvane without its Win32 body: its state, the start-up sequence and one
// handler per event. It reaches the screen through View and the outside world through the
// services it is given, so that it runs in unit tests as it runs in the program.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/view.h"
#include "core/command_runner.h"
#include "core/probe_runner.h"
#include "core/services.h"
#include "server/commands.h"

namespace tarnwick {

// The window's state; only the handlers change it.
struct FormState {
    std::wstring Hersteller;
    std::wstring Anwendung;
    std::wstring DefaultUpdateURL;
    std::wstring UpdateConfigFile;
    std::wstring UpdateFolder;
    bool FolderWritable = false;
    bool InstallerKnown = false;
    bool CommandRunning = false;  // set-up or extract runs off the window's thread
    // From a command's click until its last message closes, and while the picker is open: no
    // other command starts, and a close request cancels the running command or, while its
    // message is open, is ignored.
    bool CommandUnderWay = false;
};

enum class LoadOutcome { kShowWindow, kEndProcess };

class frmQuorvane {
  public:
    // `argumentText` is the command line without the program's name.
    frmQuorvane(View& view, std::wstring argumentText, Services services);

    // The start-up sequence. kEndProcess after a start-up message: the window is not shown.
    LoadOutcome Form_Load();

    void cmdSetup_Click();
    void cmdReset_Click();
    void cmdCopy_Click();
    void cmdBrowse_Click();
    void cmdCancel_Click();
    // The close box, Alt+F4 or a close request from outside.
    void Form_QueryUnload();
    // The session ends: a running command is cancelled and waited for.
    void Form_EndSession();
    void tmrHelp_Timer();
    void txtUpdateFolder_Change();
    // A probe that the tick started has finished.
    void probe_Finished();
    // The command that a click started has finished.
    void command_Finished();
    // Ticks of the progress timer, which runs while a command runs.
    void progress_Timer();
    // "Abbrechen" of the progress window.
    void cmdCancelCopy_Click();

    const FormState& State() const { return state_; }

  private:
    // Starts a probe of the folder in the field, unless one still runs.
    void CheckUpdateFolder();
    // Takes the last finished probe's result into the state, if the field still shows the
    // folder it probed; true when it did.
    bool TakeProbeOutcome();
    void RefreshButtons();
    void ReadInstallerName();
    // Set-up or extract, unless the folder is no target.
    void StartCommand(CommandOutcome (*command)(const CommandContext&), const wchar_t* headline);
    // Starts set-up or extract off the window's thread; `headline` names it in the progress
    // window.
    void RunCommand(CommandOutcome (*command)(const CommandContext&), const wchar_t* headline);
    bool TakeFolderForOthers();
    // Closes the window when no command is under way; cancels a running one.
    void CloseOrCancel();
    // Shows the outcome of a command and closes the window when it succeeded.
    void Finish(const CommandOutcome& outcome);
    CommandContext CommandContextNow();

    View& view_;
    std::wstring argumentText_;
    Services services_;
    FormState state_;
    std::unique_ptr<RegistryReader> registryReader_;
    std::unique_ptr<SettingsStore> settingsStore_;
    std::unique_ptr<ProbeRunner> probes_;
    std::unique_ptr<CommandRunner> commands_;
    std::shared_ptr<RunMonitor> run_;  // the running command's stage and copy
    bool picking_ = false;             // the folder picker is open
    std::chrono::steady_clock::time_point commandStarted_;
    const wchar_t* progressHeadline_ = L"";
    int progressShown_ = 0;  // the bar's position: it never goes back during a run
};

}  // namespace tarnwick
