// The Win32 body of frmQuorvane: it creates the controls, turns window messages into the
// form's handlers and implements the View they draw on.
#pragma once

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/quorvane_form.h"
#include "app/view.h"
#include "app/win/busy_controls.h"
#include "app/win/earlier_window.h"
#include "app/win/folder_field.h"
#include "app/win/keyboard_focus.h"
#include "app/win/progress_window.h"
#include "core/held_probe_runner.h"
#include "platform/unique_handle_win.h"

namespace tarnwick {

class QuorvaneWindow final : public View {
  public:
    explicit QuorvaneWindow(HINSTANCE instance) : instance_(instance) {}
    QuorvaneWindow(const QuorvaneWindow&) = delete;
    QuorvaneWindow& operator=(const QuorvaneWindow&) = delete;

    // Creates the window, runs the start-up, shows the window and runs its message loop.
    // Returns the process's exit code.
    int Run(std::wstring argumentText, Services services);

    std::wstring FolderText() override;
    void SetFolderText(const std::wstring& text) override;
    void FocusFolderField() override;
    std::wstring InfoCaption(int index) override;
    void SetInfoCaption(int index, const std::wstring& caption) override;
    void EnableButton(Button button, bool enabled) override;
    void ShowMessage(const std::wstring& text, MessageIcon icon,
                     const std::wstring& title) override;
    Result<std::wstring> PickFolder(const std::wstring& title,
                                    const std::wstring& startFolder) override;
    void ShowFolderProblem(const std::wstring& reason) override;
    void CloseWindow() override;
    void SetBusy(bool busy) override;
    void ShowProgress(const std::wstring& headline, int percent, const std::wstring& text,
                      bool cancellable) override;
    void HideProgress() override;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool Create();
    void CreateControls();
    void CreateFolderTooltips();
    void UpdateKeyboardTip();
    void PlaceKeyboardTip();
    void PlaceControls();
    void ShowCentred();
    bool BringEarlierWindowToFront(StartLock& startLock);
    CallValues OwnCall() const;
    // Applies the window's key rules; true when the keystroke needs nothing more.
    bool HandleKeystroke(const MSG& message);
    int RunMessageLoop();
    void Dispatch(MSG& message);

    void OnCommand(int id, HWND control);
    void OnFolderChange();
    void OnProbeFinished();
    void OnCommandFinished();
    void OnFolderDropped(const std::wstring& folder);
    void OnClose();
    void OnEndSession();
    void OnActivate(bool active);
    void OnSize(WPARAM kind);
    void OnGetMinMaxInfo(MINMAXINFO& limits) const;
    void OnTimer();
    LRESULT OnColorStatic(HDC context, HWND control);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    LRESULT OnCallRequest(const COPYDATASTRUCT* request) const;

    // Runs a handler; a failure no handler caught is reported and ends the program.
    template <typename Handler>
    bool Guarded(Handler&& handler);
    void EndWithUnexpectedError(const std::wstring& description);

    HWND Control(int id) const { return GetDlgItem(window_, id); }
    // The field and the buttons: what a running command turns off.
    std::vector<HWND> InputControls() const;
    std::intptr_t MessageOwner() const;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    UniqueFont font_;
    std::unique_ptr<frmQuorvane> form_;
    HeldProbeRunner* heldProbes_ = nullptr;  // the form's, held until the window shows
    std::unique_ptr<ProgressWindow> progress_;
    bool busy_ = false;  // a command runs: the window takes no input
    BusyControls busyControls_;
    FocusKeeper focus_;
    FolderField folderField_;
    HWND tooltip_ = nullptr;        // the folder field's tooltip, which names a probe's problem
    std::wstring folderProblem_;    // its text
    std::wstring folderTip_;        // that text as the tooltips show it, which they point into
    HWND keyboardTip_ = nullptr;    // the same under the field, while the field has the focus
    std::wstring keyboardTipText_;  // what it shows; empty while it is hidden
    bool tooltipsMade_ = false;     // CreateFolderTooltips has run (made both, or what it could)
    bool loaded_ = false;           // the start-up sequence has completed: events may run
    bool failed_ = false;           // an unexpected error is being reported
    int exitCode_ = 0;
};

}  // namespace tarnwick
