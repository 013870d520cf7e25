#include "app/key_rules.h"

namespace tarnwick {
namespace {

constexpr unsigned kReturn = 0x0D;
constexpr unsigned kEscape = 0x1B;
constexpr unsigned kF4 = 0x73;

bool IsPress(const Keystroke& stroke) {
    return stroke.message == KeyMessage::kKeyDown || stroke.message == KeyMessage::kSysKeyDown;
}

// Esc arrives as a system key while no control has the focus (as while a run has just
// disabled them); it cancels either way.
bool IsEscape(const Keystroke& stroke) {
    return IsPress(stroke) && stroke.key == kEscape && !stroke.altHeld;
}

bool IsAltF4(const Keystroke& stroke) {
    return stroke.key == kF4 && stroke.altHeld &&
           (stroke.message == KeyMessage::kSysKeyDown || stroke.message == KeyMessage::kSysKeyUp);
}

}  // namespace

KeyAction RuleForKey(const Keystroke& stroke, bool busy) {
    if (IsEscape(stroke)) return stroke.repeated ? KeyAction::kDrop : KeyAction::kCancel;
    // While a command runs, Alt+F4 goes on to the window, whose close request cancels it.
    if (busy) return IsAltF4(stroke) ? KeyAction::kPassOn : KeyAction::kDrop;
    switch (stroke.message) {
        case KeyMessage::kKeyDown:
            if (stroke.key != kReturn) return KeyAction::kPassOn;
            // No button is the default button; a held Enter presses once, not again behind
            // the message the first press opened.
            if (stroke.target != KeyTarget::kButton || stroke.repeated) return KeyAction::kDrop;
            return KeyAction::kPressFocusedButton;
        case KeyMessage::kChar:
            return stroke.target == KeyTarget::kField ? KeyAction::kPassOn : KeyAction::kDrop;
        case KeyMessage::kSysChar:
            return stroke.altHeld ? KeyAction::kPassOn : KeyAction::kDrop;
        case KeyMessage::kKeyUp:
        case KeyMessage::kSysKeyDown:
        case KeyMessage::kSysKeyUp:
            break;
    }
    return KeyAction::kPassOn;
}

}  // namespace tarnwick
