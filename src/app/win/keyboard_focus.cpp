/*
 * Translates window messages into keystrokes for a dialog and keeps the focus on a usable control.
 * KeystrokeOf sorts a message by kind and by the class of the control it is addressed to.
 * FocusKeeper works in pairs: Remember notes a focused child, and Restore or RestoreRemembered
 * later gives the focus to it or to the first control.
 */
#include "app/win/keyboard_focus.h"

#include <commctrl.h>

#include <string_view>

namespace tarnwick {
namespace {

constexpr LPARAM kAltHeld = 1 << 29;
// The key was already down before this message. Windows always sets this bit for a key-up, so it
// tells a repeat only for the other kinds.
constexpr LPARAM kRepeated = 1 << 30;

std::optional<KeyMessage> KeyMessageOf(UINT message) {
    switch (message) {
        case WM_KEYDOWN:
            return KeyMessage::kKeyDown;
        case WM_KEYUP:
            return KeyMessage::kKeyUp;
        case WM_CHAR:
            return KeyMessage::kChar;
        case WM_SYSKEYDOWN:
            return KeyMessage::kSysKeyDown;
        case WM_SYSKEYUP:
            return KeyMessage::kSysKeyUp;
        case WM_SYSCHAR:
            return KeyMessage::kSysChar;
        default:
            return std::nullopt;
    }
}

KeyTarget TargetOf(HWND control) {
    wchar_t className[32] = {};
    // If this fails the name stays empty and the control counts as kOther.
    GetClassNameW(control, className, static_cast<int>(std::size(className)));
    const std::wstring_view name(className);
    if (CompareStringOrdinal(name.data(), static_cast<int>(name.size()), WC_EDITW, -1, TRUE) ==
        CSTR_EQUAL) {
        return KeyTarget::kField;
    }
    if (CompareStringOrdinal(name.data(), static_cast<int>(name.size()), WC_BUTTONW, -1, TRUE) ==
        CSTR_EQUAL) {
        return KeyTarget::kButton;
    }
    return KeyTarget::kOther;
}

}  // namespace

std::optional<Keystroke> KeystrokeOf(const MSG& message, HWND dialog) {
    if (dialog == nullptr || (message.hwnd != dialog && !IsChild(dialog, message.hwnd))) {
        return std::nullopt;
    }
    const std::optional<KeyMessage> kind = KeyMessageOf(message.message);
    if (!kind) return std::nullopt;
    // wParam is a virtual key for key-down and key-up messages but a character code for the two
    // character messages, so read it together with the kind.
    return Keystroke{*kind, static_cast<unsigned>(message.wParam), (message.lParam & kAltHeld) != 0,
                     (message.lParam & kRepeated) != 0,
                     message.hwnd == dialog ? KeyTarget::kOther : TargetOf(message.hwnd)};
}

void PressButton(HWND button) {
    if (!IsWindowEnabled(button)) return;
    // Sent, not posted: the parent has handled the command when this returns.
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

void FocusKeeper::Remember() {
    HWND focus = GetFocus();
    // With the focus elsewhere, the earlier note is kept.
    if (focus != nullptr && IsChild(window_, focus)) remembered_ = focus;
}

void FocusKeeper::Restore() {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) return;
    RestoreRemembered();
}

void FocusKeeper::RestoreRemembered() {
    if (IsIconic(window_)) return;
    if (Takes(remembered_)) {
        SetFocus(remembered_);
    } else if (Takes(first_)) {
        SetFocus(first_);
    }
}

bool FocusKeeper::Takes(HWND control) const {
    // The remembered control may have been destroyed, disabled or hidden since it was noted, so
    // this is checked at each restore.
    return control != nullptr && IsWindow(control) && IsChild(window_, control) &&
           IsWindowEnabled(control) && IsWindowVisible(control);
}

}  // namespace tarnwick
