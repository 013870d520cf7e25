// A second start of Tarnwick.exe for an application whose window is already open: the start
// asks every open window whether it serves that application and with which values, and
// brings the one that does to the front instead of opening beside it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/unique_handle_win.h"

namespace tarnwick {

// The four arguments that a window was started with.
struct CallValues {
    std::wstring maker;
    std::wstring application;
    std::wstring defaultUpdateUrl;
    std::wstring configFile;
};

enum class CallMatch {
    kOtherApplication = 0,  // also: no answer, or a request that was not understood
    kSameCall = 1,
    kOtherValues = 2,  // the same application, but another configuration file or URL
};

// Maker, application and configuration file compare as Windows compares names in the
// registry and the file system (ordinal, without regard to case); the default URL compares
// exactly, as the rewrite searches the configuration file for it.
CallMatch MatchCall(const CallValues& open, const CallValues& asked);

// What marks Tarnwick's request among other WM_COPYDATA ("TWC1").
inline constexpr ULONG_PTR kCallRequestKind = 0x54574331;

// The request's data: the four values, each ending in a NUL.
std::wstring EncodeCallRequest(const CallValues& call);
// Another process's request as it arrived; nothing when it is not a well-formed one.
std::optional<CallValues> DecodeCallRequest(const COPYDATASTRUCT& request);

// The answer of the open window `own` to WM_COPYDATA: a CallMatch.
LRESULT AnswerCallRequest(const COPYDATASTRUCT& request, const CallValues& own);

// Marks `window` as serving the application of `call`, so that a later start tells, without
// asking, which open windows serve its application: one that does not answer too.
void MarkApplication(HWND window, const CallValues& call);
void RemoveApplicationMark(HWND window);

// Lets requests of later starts through to `window` where Windows would filter them: a window
// started as administrator gets no WM_COPYDATA from a start without. Every request is
// checked as untrusted input anyway.
bool AcceptCallRequests(HWND window);

struct EarlierWindow {
    HWND window = nullptr;
    CallMatch match = CallMatch::kOtherApplication;
    bool answered = true;  // false: a window of the application did not answer in time
};

// The visible Tarnwick window, other than `self`, that serves the application of `call`: the
// one that answered, or else one of the application's windows that did not.
EarlierWindow FindEarlierWindow(HWND self, const CallValues& call);

// Brings what the window shows in front to the front: a message box, the folder picker or
// the progress window it has open, else the window itself, restored if minimised.
void ActivateEarlierWindow(HWND window);

// Held from a start's search for an earlier window until its own window is visible, so that
// two starts at the same moment cannot both miss each other. One name for the session: the
// hold is short, and a name made of maker and application would have to fold case exactly
// as the registry does. A start waits for it a moment only (see the source).
class StartLock {
  public:
    StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    ~StartLock() { Release(); }

    void Release();

  private:
    UniqueHandle mutex_;
    bool held_ = false;
};

}  // namespace tarnwick
