// The window's class name and control identifiers, which the end-to-end driver shares.
#pragma once

namespace tarnwick::controls {

inline constexpr wchar_t kWindowClass[] = L"TarnwickQuorvane";

// IDCANCEL, so that Esc presses it.
constexpr int kCmdCancel = 2;
constexpr int kFraUpdateServer = 100;
constexpr int kLblUpdateFolder = 101;
constexpr int kTxtUpdateFolder = 102;
constexpr int kCmdBrowse = 103;
constexpr int kLblInfo0 = 110;  // lblInfo(0) to lblInfo(3) follow on
constexpr int kCmdSetup = 120;
constexpr int kCmdReset = 121;
constexpr int kCmdCopy = 122;
constexpr int kTmrHelp = 1;
constexpr unsigned kTimerInterval = 500;
// Posted by the probe thread when a write probe has finished (WM_APP + 1), and by the
// command thread when set-up or extract has finished (WM_APP + 2).
constexpr unsigned kProbeFinishedMessage = 0x8000 + 1;
constexpr unsigned kCommandFinishedMessage = 0x8000 + 2;
// Posted when a drop onto the folder field has named a folder (WM_APP + 3).
constexpr unsigned kFolderDroppedMessage = 0x8000 + 3;
// While a command runs: the timer that updates its progress.
constexpr int kTmrProgress = 2;
constexpr unsigned kProgressInterval = 200;

// The progress window of a long copy; its "Abbrechen" is IDCANCEL, so that Esc presses it.
inline constexpr wchar_t kProgressWindowClass[] = L"TarnwickProgress";
constexpr int kLblProgressTitle = 200;
constexpr int kLblProgress = 201;
constexpr int kPrgCopy = 202;

}  // namespace tarnwick::controls
