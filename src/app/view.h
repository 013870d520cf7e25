// What the window's logic asks of the screen. The Win32 window implements it; tests use a
// recording fake.
#pragma once

#include <string>

#include "platform/error.h"
#include "platform/message_box.h"

namespace tarnwick {

enum class Button { kSetup, kReset, kCopy, kCancel, kBrowse };

class View {
  public:
    virtual ~View() = default;

    virtual std::wstring FolderText() = 0;
    virtual void SetFolderText(const std::wstring& text) = 0;
    virtual void FocusFolderField() = 0;
    virtual std::wstring InfoCaption(int index) = 0;
    virtual void SetInfoCaption(int index, const std::wstring& caption) = 0;
    virtual void EnableButton(Button button, bool enabled) = 0;
    // Modal, with one OK button.
    virtual void ShowMessage(const std::wstring& text, MessageIcon icon,
                             const std::wstring& title) = 0;
    // The system's folder picker, owned by the window and opened at `startFolder` where that
    // exists: the chosen folder, or the empty text.
    virtual Result<std::wstring> PickFolder(const std::wstring& title,
                                            const std::wstring& startFolder) = 0;
    // Why the folder in the field cannot take files, shown on the field without changing
    // the layout; the empty text shows nothing.
    virtual void ShowFolderProblem(const std::wstring& reason) = 0;
    // Unloads the window, which ends the program.
    virtual void CloseWindow() = 0;
    // While a command runs the window takes no input, but it paints and can show progress.
    virtual void SetBusy(bool busy) = 0;
    // Shows or updates the progress of a running command: a headline that names the
    // command, the bar, and its stage or copy in words, with a button "Abbrechen" that raises
    // cmdCancelCopy_Click while `cancellable`.
    virtual void ShowProgress(const std::wstring& headline, int percent, const std::wstring& text,
                              bool cancellable) = 0;
    virtual void HideProgress() = 0;
};

}  // namespace tarnwick
