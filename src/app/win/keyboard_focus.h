// The keyboard side of a window that works as a dialog: which keystroke a window message
// is, and a control that always has the focus while the window is active.
#pragma once

#include <windows.h>

#include <optional>

#include "app/key_rules.h"

namespace tarnwick {

// `message` as a keystroke addressed to `dialog` or one of its controls; nothing for any
// other message.
std::optional<Keystroke> KeystrokeOf(const MSG& message, HWND dialog);

// Presses the button `button`, as a click does, unless it is off.
void PressButton(HWND button);

// Remembers the control that had the focus when the window was left and gives the focus back
// to it (or, where that one is off, to the first control) whenever the window is active
// again: after a message box, the task bar, a restore from the minimised state or a second
// start that brings it forward. A window without a focused control would get the keys as
// system keys, which the dialog manager takes as access keys.
class FocusKeeper {
  public:
    FocusKeeper() = default;
    FocusKeeper(HWND window, HWND first) : window_(window), first_(first) {}

    // Notes the control that has the focus, if one of the window's has it.
    void Remember();
    // Gives the focus back, unless a control of the window has it.
    void Restore();
    // Gives the focus back even where another control has it: after a run, the control from
    // before it.
    void RestoreRemembered();

  private:
    bool Takes(HWND control) const;

    HWND window_ = nullptr;
    HWND first_ = nullptr;
    HWND remembered_ = nullptr;
};

}  // namespace tarnwick
