/*
 * Builds a small popup centred over its owner, with a headline, a bar, a line of text and a cancel
 * button, and destroys it with the object. The constructor passes the object to WindowProc through
 * the creation parameter, and from then on the button and the close box lead to the cancel
 * callback. That callback only reports the wish: the window stays until the destructor runs. If
 * creation fails the handle stays null, and Update and the destructor do nothing.
 */
#include "app/win/progress_window.h"

#include <commctrl.h>

#include "app/texts.h"
#include "app/win/control_ids.h"

namespace tarnwick {
namespace {

// Sizes in pixels at 96 dpi.
constexpr int kWidth = 380;
constexpr int kHeight = 150;
constexpr int kMargin = 12;
constexpr int kLineHeight = 18;
constexpr int kBarHeight = 18;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;

// MulDiv rounds to the nearest pixel: 18 at 120 dpi is 22.5 and becomes 23.
int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

// The procedure is a parameter because WindowProc is private to the class and this function stands
// outside it.
bool RegisterProgressClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, controls::kProgressWindowClass, &windowClass)) return true;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system brush, shared and not owned here, so it must not be deleted.
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = controls::kProgressWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

ProgressWindow::ProgressWindow(HINSTANCE instance, HWND owner, HFONT font, UINT dpi,
                               std::function<void()> cancel)
    : cancel_(std::move(cancel)) {
    if (!RegisterProgressClass(instance, WindowProc)) return;
    RECT frame{0, 0, Scaled(kWidth, dpi), Scaled(kHeight, dpi)};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Turns the wanted client size into the outer size. Left and top become negative, so width and
    // height are taken as differences below.
    AdjustWindowRectExForDpi(&frame, style, FALSE, WS_EX_DLGMODALFRAME, dpi);
    RECT ownerBox{};
    GetWindowRect(owner, &ownerBox);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centring example: an owner from 100 to 1000 and a width of 400 give (100 + 1000 - 400) / 2 =
    // 350, which leaves 250 on each side.
    window_ =
        CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, controls::kProgressWindowClass,
                        texts::kDefaultTitle, style, (ownerBox.left + ownerBox.right - width) / 2,
                        (ownerBox.top + ownerBox.bottom - height) / 2, width, height, owner,
                        nullptr, instance, this);
    if (window_ == nullptr) return;
    const int inner = Scaled(kWidth - 2 * kMargin, dpi);
    // Tops and heights are in pixels at 96 dpi and are scaled in the loop: the title at 12, the
    // bar at 36, the text at 60. SS_NOPREFIX shows an ampersand in a text as it is.
    const struct {
        const wchar_t* className;
        const wchar_t* text;
        int id;
        DWORD style;
        int top;
        int height;
    } children[] = {
        {WC_STATICW, L"", controls::kLblProgressTitle, SS_LEFT | SS_NOPREFIX, kMargin, kLineHeight},
        {PROGRESS_CLASSW, L"", controls::kPrgCopy, 0, kMargin + kLineHeight + 6, kBarHeight},
        {WC_STATICW, L"", controls::kLblProgress, SS_LEFT | SS_NOPREFIX,
         kMargin + kLineHeight + kBarHeight + 12, kLineHeight},
    };
    for (const auto& child : children) {
        HWND control = CreateWindowExW(
            0, child.className, child.text, WS_CHILD | WS_VISIBLE | child.style,
            Scaled(kMargin, dpi), Scaled(child.top, dpi), inner, Scaled(child.height, dpi), window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(child.id)), instance, nullptr);
        // The control does not take ownership of the font, which must outlive this window.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // IDCANCEL is also the id that IsDialogMessage sends for Esc, so key and click arrive as the
    // same command.
    HWND button = CreateWindowExW(
        0, WC_BUTTONW, texts::kCancelCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
        Scaled(kWidth - kMargin - kButtonWidth, dpi),
        Scaled(kHeight - kMargin - kButtonHeight, dpi), Scaled(kButtonWidth, dpi),
        Scaled(kButtonHeight, dpi), window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance, nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendDlgItemMessageW(window_, controls::kPrgCopy, PBM_SETRANGE32, 0, 100);
    ShowWindow(window_, SW_SHOWNORMAL);
    // After ShowWindow, since activation gives the focus to the window itself.
    SetFocus(button);
}

ProgressWindow::~ProgressWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void ProgressWindow::Update(const std::wstring& headline, int percent, const std::wstring& text,
                            bool cancellable) {
    if (window_ == nullptr) return;
    // The headline stays for the whole run: set again, it would flicker at every update.
    if (headline != headline_) {
        headline_ = headline;
        SetDlgItemTextW(window_, controls::kLblProgressTitle, headline_.c_str());
    }
    SendDlgItemMessageW(window_, controls::kPrgCopy, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    SetDlgItemTextW(window_, controls::kLblProgress, text.c_str());
    HWND button = GetDlgItem(window_, IDCANCEL);
    // Moved before the button is disabled, because a disabled control that keeps the focus
    // swallows the keys. The focus does not return when the button is enabled again.
    if (!cancellable && GetFocus() == button) SetFocus(window_);
    EnableWindow(button, cancellable ? TRUE : FALSE);
}

LRESULT CALLBACK ProgressWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    // The first chance to store the object. Messages sent before this one find a null pointer and
    // get the default handling, as does this one afterwards.
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const bool cancelled =
        (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE;
    if (self != nullptr && cancelled) {
        if (self->cancel_) self->cancel_();
        // WM_CLOSE ends here because DefWindowProcW would destroy the window while the object
        // still uses its handle.
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tarnwick
