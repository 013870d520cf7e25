/*
 * Disables a window with its controls and later restores each control's recorded state; the two
 * calls must alternate.
 */
#include "app/win/busy_controls.h"

namespace tarnwick {

void BusyControls::TurnOff(HWND window, const std::vector<HWND>& controls) {
    // A second TurnOff before TurnBackOn would record the controls as disabled and leave them so.
    enabledBefore_.clear();
    for (HWND control : controls) {
        enabledBefore_.emplace_back(control, IsWindowEnabled(control) != FALSE);
        EnableWindow(control, FALSE);
    }
    EnableWindow(window, FALSE);
}

void BusyControls::TurnBackOn(HWND window) {
    EnableWindow(window, TRUE);
    for (const auto& [control, enabled] : enabledBefore_) {
        EnableWindow(control, enabled ? TRUE : FALSE);
    }
    enabledBefore_.clear();
}

}  // namespace tarnwick
