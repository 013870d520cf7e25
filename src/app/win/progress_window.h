// The progress of a running command: a small window over the main window with a progress
// bar, the stage or the copied and remaining amounts in words, and "Abbrechen".
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tarnwick {

class ProgressWindow {
  public:
    // Shows the window over `owner`, in `font`; `cancel` runs for "Abbrechen", Esc and the
    // close box.
    ProgressWindow(HINSTANCE instance, HWND owner, HFONT font, UINT dpi,
                   std::function<void()> cancel);
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow();

    // "Abbrechen" is enabled only while the run can still be cancelled.
    void Update(const std::wstring& headline, int percent, const std::wstring& text,
                bool cancellable);
    HWND Handle() const { return window_; }

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::function<void()> cancel_;
    std::wstring headline_;
};

}  // namespace tarnwick
