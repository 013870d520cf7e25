// The folder field as a screen reader sees it: the system's own accessible object for the
// field (name from its label, value, state, role), with the reason why set-up is off as its
// description.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace tarnwick {

// Answers the field's WM_GETOBJECT for its client object; other objects go to the edit
// control as usual (the return value is then 0). `description` is read when asked for.
LRESULT AnswerAccessibleObject(HWND field, WPARAM flags, LPARAM objectId,
                               const std::shared_ptr<const std::wstring>& description);

}  // namespace tarnwick
