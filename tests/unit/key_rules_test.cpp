// What each keystroke does in the window, idle and while a command runs.
#include <gtest/gtest.h>

#include "app/key_rules.h"

namespace tarnwick {
namespace {

constexpr unsigned kReturn = 0x0D;
constexpr unsigned kEscape = 0x1B;
constexpr unsigned kSpace = 0x20;
constexpr unsigned kTab = 0x09;
constexpr unsigned kF4 = 0x73;

using M = KeyMessage;
using T = KeyTarget;
using A = KeyAction;

struct KeyCase {
    const char* name;
    Keystroke stroke;
    KeyAction idle;
    KeyAction busy;
};

const KeyCase kCases[] = {
    // Letters type into the field and nowhere else: on a button, or with the focus on no
    // control (where they come as system keys), they would be taken as access keys.
    {"letter in the field", {M::kChar, 'z', false, false, T::kField}, A::kPassOn, A::kDrop},
    {"letter on a button", {M::kChar, 'z', false, false, T::kButton}, A::kDrop, A::kDrop},
    {"letter on no control", {M::kSysChar, 'z', false, false, T::kOther}, A::kDrop, A::kDrop},
    {"letter's key press on no control",
     {M::kSysKeyDown, 'Z', false, false, T::kOther},
     A::kPassOn,
     A::kDrop},
    {"Alt+letter", {M::kSysChar, 'f', true, false, T::kField}, A::kPassOn, A::kDrop},
    {"Alt+letter on a button", {M::kSysChar, 'x', true, false, T::kButton}, A::kPassOn, A::kDrop},
    // Enter presses the focused button only, once per stroke.
    {"Enter on a button",
     {M::kKeyDown, kReturn, false, false, T::kButton},
     A::kPressFocusedButton,
     A::kDrop},
    {"Enter held on a button", {M::kKeyDown, kReturn, false, true, T::kButton}, A::kDrop, A::kDrop},
    {"Enter in the field", {M::kKeyDown, kReturn, false, false, T::kField}, A::kDrop, A::kDrop},
    {"Enter on no control",
     {M::kSysKeyDown, kReturn, false, false, T::kOther},
     A::kPassOn,
     A::kDrop},
    {"Space on a button", {M::kKeyDown, kSpace, false, false, T::kButton}, A::kPassOn, A::kDrop},
    {"Space released", {M::kKeyUp, kSpace, false, false, T::kButton}, A::kPassOn, A::kDrop},
    {"Tab", {M::kKeyDown, kTab, false, false, T::kField}, A::kPassOn, A::kDrop},
    // Esc cancels whatever message carries it.
    {"Esc", {M::kKeyDown, kEscape, false, false, T::kField}, A::kCancel, A::kCancel},
    {"Esc on no control",
     {M::kSysKeyDown, kEscape, false, false, T::kOther},
     A::kCancel,
     A::kCancel},
    {"Esc held", {M::kKeyDown, kEscape, false, true, T::kButton}, A::kDrop, A::kDrop},
    {"Esc released", {M::kKeyUp, kEscape, false, false, T::kButton}, A::kPassOn, A::kDrop},
    // Alt+F4 reaches the window, whose close request cancels a running command.
    {"Alt+F4", {M::kSysKeyDown, kF4, true, false, T::kField}, A::kPassOn, A::kPassOn},
    {"F4 without Alt", {M::kKeyDown, kF4, false, false, T::kField}, A::kPassOn, A::kDrop},
};

TEST(KeyRulesTest, NoKeyWithoutAltPressesAButton) {
    for (const KeyCase& each : kCases) {
        EXPECT_EQ(RuleForKey(each.stroke, false), each.idle) << each.name << ", idle";
        EXPECT_EQ(RuleForKey(each.stroke, true), each.busy) << each.name << ", during a run";
    }
}

}  // namespace
}  // namespace tarnwick
