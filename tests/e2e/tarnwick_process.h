// A running Tarnwick.exe and what a person sees and does with it: its window, its controls,
// its message boxes, the keyboard and the mouse.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "e2e/child_process.h"

namespace tarnwick::e2e {

enum class BoxIcon { kNone, kCritical, kInformation, kExclamation, kUnknown };

struct MessageBoxContent {
    std::wstring title;
    std::wstring text;
    BoxIcon icon = BoxIcon::kNone;
};

// A message's text as it was built: message boxes break long paths into lines.
std::wstring WithoutLineBreaks(const std::wstring& text);

class TarnwickProcess {
  public:
    // Starts `exe` with the argument text `arguments` appended to its quoted name.
    TarnwickProcess(const std::wstring& exe, const std::wstring& arguments);
    TarnwickProcess(const TarnwickProcess&) = delete;
    TarnwickProcess& operator=(const TarnwickProcess&) = delete;
    // Ends the process if a test left it running.
    ~TarnwickProcess();

    // The visible main window, or null when none appeared (or the process ended).
    HWND WaitForWindow();
    // The open message box, or null when none appeared while the process ran.
    HWND WaitForMessageBox();
    // Whether a message box (or the folder picker) is open now.
    bool ShowsMessageBox() const;
    // The progress window of a long copy, or null when none appeared while the process ran.
    HWND WaitForProgressWindow() const;
    MessageBoxContent ReadMessageBox(HWND box) const;
    // Presses OK.
    void AnswerMessageBox(HWND box) const;
    // Waits for a message box, reads it and presses OK.
    MessageBoxContent ExpectMessageBox();

    // The exit code once the process has ended; -1 when it did not end in time.
    int WaitForExit();
    bool HasEnded() const;

    HWND Control(int id) const;
    std::wstring Text(int id) const;
    bool IsEnabled(int id) const;
    // Waits until the control's enabled state is `enabled`; false when it never became so.
    bool WaitForEnabled(int id, bool enabled) const;
    // Waits until set-up and extract show the given states together, as one tick leaves them:
    // a tick enables the two buttons one after the other, so reading one and then the other
    // may see a tick half done.
    bool WaitForSetUpAndExtract(bool setUpEnabled, bool extractEnabled) const;
    void Type(int id, const std::wstring& text) const;
    void Click(int id) const;
    // Keys as the keyboard sends them to the control with the focus.
    void PressKey(UINT virtualKey) const;
    void PressAlt(wchar_t letter) const;
    void PressAltF4() const;
    void ClickCloseBox() const;
    // Drops `paths` onto the control, as Explorer does when items are dragged onto it: a
    // DROPFILES block in the program's memory, handed over with WM_DROPFILES.
    void DropOnto(int id, const std::vector<std::wstring>& paths) const;
    HWND Focus() const;
    // The visible tooltip of the window, or null when none is shown, and its text (empty
    // when none is shown).
    HWND VisibleTooltip() const;
    std::wstring VisibleTooltipText() const;

    HWND Window() const { return window_; }

  private:
    HWND FindTopLevel(const wchar_t* className) const;
    // A key with Alt held; `character` (0 for none) is what the key types.
    void PressWithAlt(UINT virtualKey, wchar_t character) const;

    ChildProcess child_;
    HWND window_ = nullptr;
};

// Polls `condition` until it holds or a generous limit has passed (`attempts` polls 50 ms
// apart); the limit only keeps a broken program from hanging the run.
template <typename Condition>
bool Eventually(Condition condition, int attempts = 600) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (condition()) return true;
        Sleep(50);
    }
    return condition();
}

}  // namespace tarnwick::e2e
