// What a keystroke does in the window. A key without Alt never presses a button: only Enter
// and Space on the focused button do, and Alt with a button's letter. Bare letters reach the
// folder field only; the dialog manager would take them as access keys wherever the focus is
// not in a field (on a button, or on no control at all, where keys arrive as system keys).
#pragma once

namespace tarnwick {

enum class KeyMessage { kKeyDown, kKeyUp, kChar, kSysKeyDown, kSysKeyUp, kSysChar };

// Where the keystroke was addressed.
enum class KeyTarget { kField, kButton, kOther };

struct Keystroke {
    KeyMessage message;
    unsigned key;   // the virtual key, or the character for kChar and kSysChar
    bool altHeld;   // the context code: Alt was down
    bool repeated;  // an auto-repeat of a held key
    KeyTarget target;
};

enum class KeyAction {
    kPassOn,              // to the dialog manager and the control, as usual
    kDrop,                // nothing happens
    kPressFocusedButton,  // the button it was addressed to is pressed
    kCancel,              // "Abbrechen": cancels a running command, else closes the window
};

// `busy`: a command runs, and the window takes no input but its cancel.
KeyAction RuleForKey(const Keystroke& stroke, bool busy);

}  // namespace tarnwick
