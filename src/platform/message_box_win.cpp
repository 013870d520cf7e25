#include <windows.h>

#include "platform/message_box.h"
#include "platform/message_lines.h"

namespace tarnwick {
namespace {

UINT IconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::kCritical:
            return MB_ICONERROR;
        case MessageIcon::kExclamation:
            return MB_ICONWARNING;
        case MessageIcon::kInformation:
            break;
    }
    return MB_ICONINFORMATION;
}

}  // namespace

void ShowMessageBox(std::intptr_t owner, const std::wstring& text, MessageIcon icon,
                    const std::wstring& title) {
    // Without an owner the box stays in front as the only window of a starting program.
    const UINT modality = owner == 0 ? MB_TASKMODAL | MB_SETFOREGROUND : MB_APPLMODAL;
    MessageBoxW(reinterpret_cast<HWND>(owner), BreakLongRuns(text).c_str(), title.c_str(),
                MB_OK | IconStyle(icon) | modality);
}

}  // namespace tarnwick
