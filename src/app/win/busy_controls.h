// The main window's controls while a command runs. A disabled window draws its controls as
// they were; they are drawn disabled, as none of them takes input then (Esc and the close box
// cancel the run). What the probe decided before the run is kept and given back afterwards.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

namespace tarnwick {

class BusyControls {
  public:
    // Turns off `controls` and the window `window`, keeping their enabled states.
    void TurnOff(HWND window, const std::vector<HWND>& controls);
    // Gives the window and each control the state it had before.
    void TurnBackOn(HWND window);

  private:
    std::vector<std::pair<HWND, bool>> enabledBefore_;
};

}  // namespace tarnwick
