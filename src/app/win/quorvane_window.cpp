#include "app/win/quorvane_window.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

#include "app/texts.h"
#include "app/win/control_ids.h"
#include "app/win/layout.h"
#include "app/win/resource_ids.h"
#include "core/tip_text.h"
#include "platform/code_page.h"
#include "platform/folder_picker.h"
#include "platform/message_box.h"
#include "server/printable_name.h"

namespace tarnwick {
namespace {

constexpr int kTwipsPerInch = 1440;
// How far right of the field's left end the keyboard's tooltip points at the field.
constexpr int kKeyboardTipInset = 240;
// Where the tooltips wrap their text: the field's width.
constexpr int kTipWidth = 4650;
constexpr COLORREF kInfoTextColor = RGB(255, 0, 0);
constexpr int kExitUnexpectedError = 2;
constexpr int kExitStartupMessage = 1;

int ToPixels(int twips, UINT dpi) { return MulDiv(twips, static_cast<int>(dpi), kTwipsPerInch); }

int ButtonId(Button button) {
    switch (button) {
        case Button::kSetup:
            return controls::kCmdSetup;
        case Button::kReset:
            return controls::kCmdReset;
        case Button::kCopy:
            return controls::kCmdCopy;
        case Button::kCancel:
            return controls::kCmdCancel;
        case Button::kBrowse:
            break;
    }
    return controls::kCmdBrowse;
}

bool IsInfoLabel(int id) { return id >= controls::kLblInfo0 && id < controls::kLblInfo0 + 4; }

std::wstring WindowText(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A window's device context (the screen's for no window) with a font selected for
// measuring text; the font is deselected and the context released on every path.
class FontContext {
  public:
    FontContext(HWND window, HFONT font)
        : window_(window), context_(GetDC(window)), previous_(SelectObject(context_, font)) {}
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;
    ~FontContext() {
        SelectObject(context_, previous_);
        ReleaseDC(window_, context_);
    }

    HDC get() const { return context_; }

  private:
    HWND window_;
    HDC context_;
    HGDIOBJ previous_;
};

// Whether every information text fits its label's box in `font`.
bool InfoTextsFit(HFONT font, UINT dpi) {
    const FontContext context(nullptr, font);
    bool fits = true;
    for (const ControlLayout& layout : kLayout) {
        if (layout.kind != ControlKind::kInfoLabel) continue;
        RECT box{0, 0, ToPixels(layout.width, dpi), 0};
        DrawTextW(context.get(), layout.caption, -1, &box,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        fits = fits && box.bottom <= ToPixels(layout.height, dpi) &&
               box.right <= ToPixels(layout.width, dpi);
    }
    return fits;
}

// The system's message font. The layout's boxes were measured for a smaller font than some
// systems use; where the information texts would be cut off, the same face is taken a
// little smaller until they fit.
UniqueFont CreateMessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    }
    LOGFONTW font = metrics.lfMessageFont;
    const LONG smallest = -MulDiv(7, static_cast<int>(dpi), 72);
    for (;;) {
        UniqueFont candidate(CreateFontIndirectW(&font));
        if (!candidate || font.lfHeight >= smallest || InfoTextsFit(candidate.get(), dpi)) {
            return candidate;
        }
        font.lfHeight = font.lfHeight < 0 ? font.lfHeight + 1 : font.lfHeight - 1;
    }
}

// Where a control stands at `dpi`, in pixels of the client area; a label sized to its text
// is as large as the text in the font selected into `measuring`.
RECT ControlBox(const ControlLayout& layout, HDC measuring, UINT dpi) {
    const int left = ToPixels(layout.left, dpi);
    const int top = ToPixels(layout.top, dpi);
    SIZE size{ToPixels(layout.width, dpi), ToPixels(layout.height, dpi)};
    if (layout.sizeToText) {
        GetTextExtentPoint32W(measuring, layout.caption, static_cast<int>(wcslen(layout.caption)),
                              &size);
    }
    return RECT{left, top, left + size.cx, top + size.cy};
}

// The size of the main window's frame around the layout's client area at `dpi`.
SIZE FrameSize(DWORD style, DWORD extendedStyle, UINT dpi) {
    RECT frame{0, 0, ToPixels(kClientWidth, dpi), ToPixels(kClientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, style, FALSE, extendedStyle, dpi);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// The main window's frame at `dpi`, centred in the work area.
RECT CentredFrame(DWORD style, DWORD extendedStyle, UINT dpi) {
    const auto [width, height] = FrameSize(style, extendedStyle, dpi);
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const int left = workArea.left + (workArea.right - workArea.left - width) / 2;
    const int top = workArea.top + (workArea.bottom - workArea.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

struct ControlClass {
    const wchar_t* className;
    DWORD style;
    DWORD extendedStyle;
};

ControlClass ClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::kFrame:
            return {WC_BUTTONW, BS_GROUPBOX, 0};
        case ControlKind::kLabel:
            return {WC_STATICW, SS_LEFT, 0};
        case ControlKind::kInfoLabel:
            // An installer name with "&" in it is shown as it is.
            return {WC_STATICW, SS_LEFT | SS_NOPREFIX, 0};
        case ControlKind::kTextField:
            return {WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::kButton:
            break;
    }
    return {WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0};
}

// The folder field of `window` as a tooltip's tool, showing `text`.
TTTOOLINFOW FolderTool(HWND window, std::wstring& text, UINT flags) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | flags;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(window, controls::kTxtUpdateFolder));
    tool.lpszText = text.data();
    return tool;
}

std::wstring Widen(const char* text) { return DecodeText(AnsiCodePage(), text); }

// GetMessage fails for a message that it cannot take (one too large to copy, say); the
// message is lost and the next one comes. Only a queue that keeps failing is an error.
constexpr int kMessageFailuresInARow = 1000;

}  // namespace

int QuorvaneWindow::Run(std::wstring argumentText, Services services) {
    if (!Create()) {
        EndWithUnexpectedError(DescribeSystemError(GetLastError()));
        return exitCode_;
    }
    // A finished probe posts its notice; the window takes the result in the message loop.
    // Probes start once the window shows.
    services.createProbeRunner = [this] {
        auto runner = std::make_unique<HeldProbeRunner>(CreateBackgroundProbeRunner(
            CreateSystemFileSystem(),
            [window = window_] { PostMessageW(window, controls::kProbeFinishedMessage, 0, 0); }));
        heldProbes_ = runner.get();
        return runner;
    };
    services.createCommandRunner = [window = window_] {
        return CreateBackgroundCommandRunner(
            [window] { PostMessageW(window, controls::kCommandFinishedMessage, 0, 0); });
    };
    form_ = std::make_unique<frmQuorvane>(*this, std::move(argumentText), std::move(services));
    LoadOutcome outcome = LoadOutcome::kEndProcess;
    if (!Guarded([&] { outcome = form_->Form_Load(); })) return exitCode_;
    if (outcome == LoadOutcome::kEndProcess) {
        exitCode_ = kExitStartupMessage;
        DestroyWindow(window_);
        return exitCode_;
    }
    MarkApplication(window_, OwnCall());
    StartLock startLock;
    if (BringEarlierWindowToFront(startLock)) {
        DestroyWindow(window_);
        return exitCode_;
    }
    loaded_ = true;
    ShowCentred();
    startLock.Release();
    if (heldProbes_ != nullptr) heldProbes_->Release();
    return RunMessageLoop();
}

// One window per maker and application: a second one beside it would undo what the first
// sets up. A second start asks the open windows for theirs and, instead of showing itself,
// brings that one to the front; started with other values, it says why it does not open.
bool QuorvaneWindow::BringEarlierWindowToFront(StartLock& startLock) {
    const EarlierWindow earlier = FindEarlierWindow(window_, OwnCall());
    if (earlier.window == nullptr) return false;
    startLock.Release();
    const FormState& state = form_->State();
    const std::wstring application =
        texts::kOpenWithOtherValuesBefore + PrintableName(state.Anwendung) +
        texts::kOpenWithOtherValuesMaker + PrintableName(state.Hersteller);
    // A window that does not answer may yet come back and write into its folder: a second
    // one beside it would undo that, so none opens.
    if (!earlier.answered) {
        ShowMessageBox(0, application + texts::kOpenWindowNotAnsweringAfter,
                       MessageIcon::kExclamation, texts::kWindowCaption);
        exitCode_ = kExitStartupMessage;
        return true;
    }
    if (earlier.match == CallMatch::kOtherValues) {
        ShowMessageBox(0, application + texts::kOpenWithOtherValuesAfter, MessageIcon::kExclamation,
                       texts::kWindowCaption);
        exitCode_ = kExitStartupMessage;
    }
    ActivateEarlierWindow(earlier.window);
    return true;
}

CallValues QuorvaneWindow::OwnCall() const {
    const FormState& state = form_->State();
    return {state.Hersteller, state.Anwendung, state.DefaultUpdateURL, state.UpdateConfigFile};
}

// A later start asks which application this window serves; only a window that has passed its
// own start answers.
LRESULT QuorvaneWindow::OnCallRequest(const COPYDATASTRUCT* request) const {
    if (!loaded_ || failed_ || request == nullptr) return 0;
    return AnswerCallRequest(*request, OwnCall());
}

bool QuorvaneWindow::Create() {
    const INITCOMMONCONTROLSEX commonControls{
        sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&commonControls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_TARNWICK));
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(IDI_TARNWICK), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = controls::kWindowClass;
    if (!RegisterClassExW(&windowClass)) return false;
    // Hidden until the start-up sequence has passed: a failed start shows no window. An
    // ordinary sizable window; its layout is fixed, so resizing or maximising it moves none
    // of the controls. It is made where it shows, at the DPI that the system starts windows
    // with; ShowCentred moves it only where its monitor has another.
    constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
    constexpr DWORD kExtendedStyle = WS_EX_CONTROLPARENT;
    const RECT frame = CentredFrame(kStyle, kExtendedStyle, GetDpiForSystem());
    return CreateWindowExW(kExtendedStyle, controls::kWindowClass, texts::kWindowCaption, kStyle,
                           frame.left, frame.top, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, instance_, this) != nullptr;
}

// Each control is made where it stands, in its font: the window shows only after this, and
// under Wine moving a control afterwards costs about a third of what making it costs.
void QuorvaneWindow::CreateControls() {
    UniqueFont font = CreateMessageFont(dpi_);
    const FontContext context(window_, font.get());
    for (const ControlLayout& layout : kLayout) {
        const ControlClass controlClass = ClassOf(layout.kind);
        const RECT box = ControlBox(layout, context.get(), dpi_);
        HWND control = CreateWindowExW(
            controlClass.extendedStyle, controlClass.className, layout.caption,
            WS_CHILD | WS_VISIBLE | controlClass.style, box.left, box.top, box.right - box.left,
            box.bottom - box.top, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)),
            instance_, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    }
    font_ = std::move(font);
}

// Two tooltips on the folder field, made when a probe first names a problem with the folder:
// one for the mouse, and one under the field for the keyboard, shown while the field has the
// focus (see UpdateKeyboardTip). Most starts never need them, and making them before the
// window shows would delay it.
void QuorvaneWindow::CreateFolderTooltips() {
    tooltipsMade_ = true;
    tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                               window_, nullptr, instance_, nullptr);
    if (tooltip_ != nullptr) {
        TTTOOLINFOW tool = FolderTool(window_, folderTip_, TTF_SUBCLASS);
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // A long path wraps at the field's width instead of running across the screen.
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, ToPixels(kTipWidth, dpi_));
        SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
    }
    keyboardTip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, 0, 0, 0,
                                   0, window_, nullptr, instance_, nullptr);
    if (keyboardTip_ != nullptr) {
        TTTOOLINFOW tool = FolderTool(window_, folderTip_, TTF_TRACK);
        SendMessageW(keyboardTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The probe's problem also shows without the mouse: under the field while the field has the
// keyboard focus and set-up is off. Typing, leaving the field or a folder that passes hides
// it. Only a change is passed on, so that the ticks' refreshes do not make it flicker.
void QuorvaneWindow::UpdateKeyboardTip() {
    if (keyboardTip_ == nullptr) return;
    HWND field = Control(controls::kTxtUpdateFolder);
    // It goes with the window: not while the window is minimised or hidden.
    const bool show = !folderProblem_.empty() && GetFocus() == field &&
                      !IsWindowEnabled(Control(controls::kCmdSetup)) && IsWindowVisible(window_) &&
                      !IsIconic(window_);
    const std::wstring wanted = show ? folderTip_ : std::wstring();
    if (wanted == keyboardTipText_) return;
    TTTOOLINFOW tool = FolderTool(window_, folderTip_, 0);
    SendMessageW(keyboardTip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    keyboardTipText_ = wanted;
    if (wanted.empty()) return;
    SendMessageW(keyboardTip_, TTM_SETMAXTIPWIDTH, 0, ToPixels(kTipWidth, dpi_));
    SendMessageW(keyboardTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    PlaceKeyboardTip();
    SendMessageW(keyboardTip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

// Its stem points at the field's lower edge near the left end, or, where the window stands
// partly off its monitor, at the part of the field that is on it: the balloon stays beside
// the field and within the monitor. It follows the window when that moves.
void QuorvaneWindow::PlaceKeyboardTip() {
    if (keyboardTip_ == nullptr || keyboardTipText_.empty()) return;
    RECT fieldBox{};
    GetWindowRect(Control(controls::kTxtUpdateFolder), &fieldBox);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& screen = monitor.rcWork;
    const int inset = ToPixels(kKeyboardTipInset, dpi_);
    const int left = std::max(fieldBox.left, screen.left) + inset;
    const int x = std::clamp(
        left, static_cast<int>(screen.left) + inset,
        std::max(static_cast<int>(screen.right) - inset, static_cast<int>(screen.left) + inset));
    const int y = std::clamp(static_cast<int>(fieldBox.bottom), static_cast<int>(screen.top),
                             static_cast<int>(screen.bottom));
    SendMessageW(keyboardTip_, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
}

void QuorvaneWindow::PlaceControls() {
    // The controls take the new font before the old one is deleted.
    UniqueFont font = CreateMessageFont(dpi_);
    const FontContext context(window_, font.get());
    for (const ControlLayout& layout : kLayout) {
        HWND control = Control(layout.id);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
        const RECT box = ControlBox(layout, context.get(), dpi_);
        SetWindowPos(control, nullptr, box.left, box.top, box.right - box.left,
                     box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    font_ = std::move(font);
    InvalidateRect(window_, nullptr, TRUE);
}

void QuorvaneWindow::ShowCentred() {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const DWORD extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    const RECT frame = CentredFrame(style, extendedStyle, dpi_);
    RECT made{};
    GetWindowRect(window_, &made);
    if (!EqualRect(&frame, &made)) {
        SetWindowPos(window_, nullptr, frame.left, frame.top, frame.right - frame.left,
                     frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    SetFocus(Control(controls::kTxtUpdateFolder));
}

// The key rules hold in the main window and in the progress window alike. While a command
// runs the main window and its controls are disabled, yet under Wine the keyboard still
// reaches them: there, nothing but its cancel is taken.
bool QuorvaneWindow::HandleKeystroke(const MSG& message) {
    std::optional<Keystroke> stroke = KeystrokeOf(message, window_);
    bool busy = busy_;
    if (!stroke && progress_) {
        stroke = KeystrokeOf(message, progress_->Handle());
        busy = false;
    }
    if (!stroke) return false;
    // Keys that reach the window itself mean that no control has the focus: one gets it.
    if (message.hwnd == window_ && !busy_) focus_.Restore();
    switch (RuleForKey(*stroke, busy)) {
        case KeyAction::kPassOn:
            return false;
        case KeyAction::kDrop:
            return true;
        case KeyAction::kPressFocusedButton:
            PressButton(message.hwnd);
            return true;
        case KeyAction::kCancel:
            if (loaded_ && !failed_) Guarded([this] { form_->cmdCancel_Click(); });
            return true;
    }
    return true;
}

int QuorvaneWindow::RunMessageLoop() {
    MSG message{};
    int failures = 0;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) break;
        if (got == -1) {
            if (++failures < kMessageFailuresInARow) continue;
            EndWithUnexpectedError(DescribeSystemError(GetLastError()));
            failures = 0;
            continue;
        }
        failures = 0;
        Dispatch(message);
        // The focus is followed as it moves: a window minimised while it stays active is never
        // deactivated, and loses its focus without a notice.
        focus_.Remember();
    }
    return exitCode_;
}

void QuorvaneWindow::Dispatch(MSG& message) {
    if (HandleKeystroke(message)) return;
    // Tab and Alt with a button's letter work as in a dialog, in either window.
    if (window_ != nullptr && IsDialogMessageW(window_, &message)) return;
    if (progress_ && IsDialogMessageW(progress_->Handle(), &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

LRESULT CALLBACK QuorvaneWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<QuorvaneWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<QuorvaneWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT QuorvaneWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            dpi_ = GetDpiForWindow(window_);
            CreateControls();
            focus_ = FocusKeeper(window_, Control(controls::kTxtUpdateFolder));
            folderField_.Attach(Control(controls::kTxtUpdateFolder), window_,
                                controls::kFolderDroppedMessage);
            AcceptCallRequests(window_);
            // The timer runs from the moment the window exists; ticks before the end of the
            // start-up sequence are ignored.
            SetTimer(window_, controls::kTmrHelp, controls::kTimerInterval, nullptr);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED)
                OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
            if (LOWORD(wParam) != controls::kTxtUpdateFolder) return 0;
            if (HIWORD(wParam) == EN_CHANGE) OnFolderChange();
            if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS) {
                UpdateKeyboardTip();
            }
            return 0;
        case WM_TIMER:
            if (wParam == controls::kTmrHelp) OnTimer();
            if (wParam == controls::kTmrProgress) Guarded([this] { form_->progress_Timer(); });
            return 0;
        case controls::kProbeFinishedMessage:
            OnProbeFinished();
            return 0;
        case controls::kCommandFinishedMessage:
            OnCommandFinished();
            return 0;
        case controls::kFolderDroppedMessage:
            // Taken also while a command runs, so that a folder dropped meanwhile never
            // arrives later.
            if (auto folder = folderField_.TakeDroppedFolder()) OnFolderDropped(*folder);
            return 0;
        case WM_CTLCOLORSTATIC:
            return OnColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_SETFOCUS:
            // As a dialog: the focus goes on to a control.
            focus_.Restore();
            return 0;
        case WM_SIZE:
            OnSize(wParam);
            return 0;
        case WM_MOVE:
            PlaceKeyboardTip();
            return 0;
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SYSCOMMAND:
            // The close box and Alt+F4, also while the window is disabled by a running command.
            if ((wParam & 0xFFF0) != SC_CLOSE) break;
            OnClose();
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_QUERYENDSESSION:
            // A run that writes into the folder holds the session until it has ended.
            return busy_ ? FALSE : TRUE;
        case WM_COPYDATA:
            return OnCallRequest(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        case WM_ENDSESSION:
            if (wParam != FALSE) OnEndSession();
            return 0;
        case WM_DESTROY:
            KillTimer(window_, controls::kTmrHelp);
            PostQuitMessage(exitCode_);
            return 0;
        case WM_NCDESTROY:
            RemoveApplicationMark(window_);
            window_ = nullptr;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void QuorvaneWindow::OnCommand(int id, HWND control) {
    if (!loaded_ || failed_) return;
    // A click that reaches a disabled button (a keyboard shortcut, a message) does nothing.
    if (control != nullptr && !IsWindowEnabled(control)) return;
    switch (id) {
        case controls::kCmdSetup:
            Guarded([this] { form_->cmdSetup_Click(); });
            break;
        case controls::kCmdReset:
            Guarded([this] { form_->cmdReset_Click(); });
            break;
        case controls::kCmdCopy:
            Guarded([this] { form_->cmdCopy_Click(); });
            break;
        case controls::kCmdBrowse:
            Guarded([this] { form_->cmdBrowse_Click(); });
            break;
        case controls::kCmdCancel:
            Guarded([this] { form_->cmdCancel_Click(); });
            break;
        default:
            break;
    }
}

void QuorvaneWindow::OnFolderChange() {
    if (!loaded_ || failed_) return;
    Guarded([this] { form_->txtUpdateFolder_Change(); });
}

void QuorvaneWindow::OnProbeFinished() {
    if (!loaded_ || failed_) return;
    Guarded([this] { form_->probe_Finished(); });
}

// As a dialog does: the control that had the focus gets it back when the window is active
// again, after a message box, the task bar or another window.
void QuorvaneWindow::OnActivate(bool active) {
    if (active) {
        focus_.RestoreRemembered();
    } else {
        focus_.Remember();
    }
}

// A window restored from the task bar while it stayed active gets no activation.
void QuorvaneWindow::OnSize(WPARAM kind) {
    if (kind != SIZE_MINIMIZED && GetActiveWindow() == window_) focus_.Restore();
    UpdateKeyboardTip();
}

// The window cannot be made so small that its controls leave the view; larger, the controls
// stay where they are.
void QuorvaneWindow::OnGetMinMaxInfo(MINMAXINFO& limits) const {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const DWORD extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    const auto [width, height] = FrameSize(style, extendedStyle, dpi_);
    limits.ptMinTrackSize = POINT{width, height};
}

// The form decides: a running command is cancelled, a message of one is answered first.
void QuorvaneWindow::OnClose() {
    if (!loaded_ || failed_) {
        DestroyWindow(window_);
        return;
    }
    Guarded([this] { form_->Form_QueryUnload(); });
}

void QuorvaneWindow::OnEndSession() {
    if (!loaded_ || failed_) return;
    Guarded([this] { form_->Form_EndSession(); });
}

void QuorvaneWindow::OnCommandFinished() {
    if (!loaded_ || failed_) return;
    Guarded([this] { form_->command_Finished(); });
}

// A folder dropped onto the field goes into it as if typed, so that the probe checks it.
void QuorvaneWindow::OnFolderDropped(const std::wstring& folder) {
    if (!loaded_ || failed_ || busy_ || folder.empty()) return;
    SetFolderText(folder);
    FocusFolderField();
}

void QuorvaneWindow::OnTimer() {
    if (!loaded_ || failed_) return;
    Guarded([this] { form_->tmrHelp_Timer(); });
}

LRESULT QuorvaneWindow::OnColorStatic(HDC context, HWND control) {
    if (!IsInfoLabel(GetDlgCtrlID(control))) {
        return DefWindowProcW(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                              reinterpret_cast<LPARAM>(control));
    }
    SetTextColor(context, kInfoTextColor);
    SetBkColor(context, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void QuorvaneWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    PlaceControls();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceKeyboardTip();
}

template <typename Handler>
bool QuorvaneWindow::Guarded(Handler&& handler) {
    try {
        handler();
        return true;
    } catch (const UnexpectedError& failure) {
        EndWithUnexpectedError(failure.error().description);
    } catch (const std::bad_alloc&) {
        EndWithUnexpectedError(DescribeSystemError(win32_error::kNotEnoughMemory));
    } catch (const std::exception& failure) {
        EndWithUnexpectedError(Widen(failure.what()));
    }
    return false;
}

void QuorvaneWindow::SetBusy(bool busy) {
    busy_ = busy;
    if (busy) {
        focus_.Remember();
        folderField_.TakeDrops(false);
        busyControls_.TurnOff(window_, InputControls());
        SetTimer(window_, controls::kTmrProgress, controls::kProgressInterval, nullptr);
        ShutdownBlockReasonCreate(window_, texts::kShutdownBlockReason);
    } else {
        KillTimer(window_, controls::kTmrProgress);
        ShutdownBlockReasonDestroy(window_);
        busyControls_.TurnBackOn(window_);
        folderField_.TakeDrops(true);
        // The focus goes back to the control that had it, or to the field where that is off.
        focus_.RestoreRemembered();
        SetForegroundWindow(window_);
    }
}

std::vector<HWND> QuorvaneWindow::InputControls() const {
    std::vector<HWND> inputs;
    for (const ControlLayout& layout : kLayout) {
        if (layout.kind == ControlKind::kButton || layout.kind == ControlKind::kTextField) {
            inputs.push_back(Control(layout.id));
        }
    }
    return inputs;
}

void QuorvaneWindow::ShowProgress(const std::wstring& headline, int percent,
                                  const std::wstring& text, bool cancellable) {
    if (!progress_) {
        progress_ = std::make_unique<ProgressWindow>(instance_, window_, font_.get(), dpi_, [this] {
            Guarded([this] { form_->cmdCancelCopy_Click(); });
        });
    }
    progress_->Update(headline, percent, text, cancellable);
}

void QuorvaneWindow::HideProgress() { progress_.reset(); }

void QuorvaneWindow::EndWithUnexpectedError(const std::wstring& description) {
    failed_ = true;
    ShowMessageBox(MessageOwner(), texts::kUnexpectedError + description, MessageIcon::kCritical,
                   texts::kDefaultTitle);
    exitCode_ = kExitUnexpectedError;
    if (window_ != nullptr) DestroyWindow(window_);
}

std::intptr_t QuorvaneWindow::MessageOwner() const {
    return window_ != nullptr && IsWindowVisible(window_) ? reinterpret_cast<std::intptr_t>(window_)
                                                          : 0;
}

std::wstring QuorvaneWindow::FolderText() {
    return WindowText(Control(controls::kTxtUpdateFolder));
}

void QuorvaneWindow::SetFolderText(const std::wstring& text) {
    SetWindowTextW(Control(controls::kTxtUpdateFolder), text.c_str());
}

void QuorvaneWindow::FocusFolderField() { SetFocus(Control(controls::kTxtUpdateFolder)); }

std::wstring QuorvaneWindow::InfoCaption(int index) {
    return WindowText(Control(controls::kLblInfo0 + index));
}

void QuorvaneWindow::SetInfoCaption(int index, const std::wstring& caption) {
    SetWindowTextW(Control(controls::kLblInfo0 + index), caption.c_str());
}

void QuorvaneWindow::EnableButton(Button button, bool enabled) {
    HWND control = Control(ButtonId(button));
    if (!enabled && GetFocus() == control) {
        // Keyboard focus must not stay on a button that no longer takes it, nor move on to
        // another button, where a following Space would press that one.
        FocusFolderField();
    }
    EnableWindow(control, enabled ? TRUE : FALSE);
    UpdateKeyboardTip();
}

void QuorvaneWindow::ShowMessage(const std::wstring& text, MessageIcon icon,
                                 const std::wstring& title) {
    ShowMessageBox(MessageOwner(), text, icon, title);
}

Result<std::wstring> QuorvaneWindow::PickFolder(const std::wstring& title,
                                                const std::wstring& startFolder) {
    auto picked =
        tarnwick::PickFolder(reinterpret_cast<std::intptr_t>(window_), 0, title, startFolder);
    // A close request while the picker was open has ended the window and, with it, the
    // picker; that is a normal end, as it is while a message box is open.
    if (window_ == nullptr) return std::wstring();
    return picked;
}

void QuorvaneWindow::ShowFolderProblem(const std::wstring& reason) {
    if (reason == folderProblem_) return;
    folderProblem_ = reason;
    folderTip_ = TipText(reason);
    folderField_.Describe(reason);
    if (!reason.empty() && !tooltipsMade_) CreateFolderTooltips();
    if (tooltip_ != nullptr) {
        TTTOOLINFOW tool = FolderTool(window_, folderTip_, 0);
        SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(tooltip_, TTM_ACTIVATE, reason.empty() ? FALSE : TRUE, 0);
    }
    UpdateKeyboardTip();
}

void QuorvaneWindow::CloseWindow() { DestroyWindow(window_); }

}  // namespace tarnwick
