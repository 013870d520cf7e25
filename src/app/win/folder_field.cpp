/*
 * Subclasses an edit control so that pastes, drops and requests for an accessible object pass
 * through Procedure before the control's own handling. A drop crosses threads: OnDrop copies the
 * paths on the window's thread, a detached thread queries their attributes and stores the chosen
 * folder under a lock, and a posted message tells the owner that TakeDroppedFolder has something
 * to hand out. The thread holds copies and a shared pointer, no reference to the FolderField.
 * Attach comes first, as the other steps need its handles.
 */
#include "app/win/folder_field.h"

#include <commctrl.h>
#include <shellapi.h>

#include <thread>
#include <utility>
#include <vector>

#include "app/dropped_folder.h"
#include "app/win/described_accessible.h"

namespace tarnwick {
namespace {

// The longest path Windows takes, "\\?\" prefix and all.
constexpr UINT kLongestPath = 32767;
// Together with Procedure this identifies the subclass, so removal in the destructor must pass the
// same pair as Attach.
constexpr UINT_PTR kSubclassId = 1;

// The clipboard's text as a single-line edit control pastes it: up to its first line end.
std::size_t ClipboardLineLength(HWND owner) {
    // With the clipboard unavailable the length counts as 0, and the paste goes on to the edit
    // control.
    if (!OpenClipboard(owner)) return 0;
    std::size_t length = 0;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
        if (text != nullptr) {
            // The block bounds the scan, because clipboard data from another program may lack its
            // final NUL.
            const std::size_t size = GlobalSize(data) / sizeof(wchar_t);
            while (length < size && text[length] != L'\0' && text[length] != L'\r' &&
                   text[length] != L'\n') {
                ++length;
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return length;
}

std::vector<std::wstring> DroppedPaths(HDROP drop) {
    std::vector<std::wstring> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        // The queried length leaves out the NUL that the call writes, hence one more; the resize
        // below cuts it off again.
        std::wstring path(DragQueryFileW(drop, index, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size())));
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace

FolderField::~FolderField() {
    if (field_ != nullptr) RemoveWindowSubclass(field_, Procedure, kSubclassId);
}

void FolderField::Attach(HWND field, HWND owner, UINT droppedMessage) {
    field_ = field;
    owner_ = owner;
    droppedMessage_ = droppedMessage;
    SendMessageW(field_, EM_SETLIMITTEXT, kLongestPath, 0);
    SetWindowSubclass(field_, Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    DragAcceptFiles(field_, TRUE);
}

void FolderField::Describe(const std::wstring& description) {
    if (*description_ == description) return;
    *description_ = description;
    // Raised after the text has changed, so that a screen reader asking in response gets the new
    // one.
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, field_, OBJID_CLIENT, CHILDID_SELF);
}

bool FolderField::PasteFits() const {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(field_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    // A paste replaces the selection, so that part does not count. With 32760 characters, 10 of
    // them selected, and 20 on the clipboard, 32750 + 20 = 32770 exceeds 32767 and the paste is
    // refused.
    const std::size_t kept = static_cast<std::size_t>(GetWindowTextLengthW(field_)) - (end - start);
    return kept + ClipboardLineLength(field_) <= kLongestPath;
}

// Which dropped items are folders is asked of the file system, off the window's thread: the
// items may lie on a slow server. The answer comes as a notice to the window.
void FolderField::OnDrop(HDROP drop) const {
    std::vector<std::wstring> paths = DroppedPaths(drop);
    // Frees the drop's memory, so the paths are copied before it; a refused drop must be released
    // too.
    DragFinish(drop);
    if (!takesDrops_ || paths.empty()) return;
    std::thread([owner = owner_, message = droppedMessage_, dropped = dropped_,
                 paths = std::move(paths)] {
        std::vector<DroppedItem> items;
        for (const std::wstring& path : paths) {
            const DWORD attributes = GetFileAttributesW(path.c_str());
            items.push_back({path, attributes != INVALID_FILE_ATTRIBUTES &&
                                       (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        }
        std::optional<std::wstring> folder = FolderOfDrop(items);
        if (!folder) return;
        {
            const std::lock_guard<std::mutex> lock(dropped->mutex);
            dropped->folder = std::move(folder);
        }
        // Posted only after the folder is stored, so the notice cannot overtake it.
        PostMessageW(owner, message, 0, 0);
    }).detach();
}

std::optional<std::wstring> FolderField::TakeDroppedFolder() {
    const std::lock_guard<std::mutex> lock(dropped_->mutex);
    // Emptied under the same lock. If two drops finish before the first notice is handled, that
    // notice takes the later folder and the second finds nothing.
    return std::exchange(dropped_->folder, std::nullopt);
}

LRESULT CALLBACK FolderField::Procedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR self) {
    const auto& folderField = *reinterpret_cast<const FolderField*>(self);
    switch (message) {
        case WM_PASTE:
            // As an edit control refuses a typed character beyond its limit.
            if (!folderField.PasteFits()) {
                MessageBeep(MB_OK);
                return 0;
            }
            break;
        case WM_DROPFILES:
            folderField.OnDrop(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_GETOBJECT:
            if (const LRESULT answer =
                    AnswerAccessibleObject(field, wParam, lParam, folderField.description_);
                answer != 0) {
                return answer;
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

}  // namespace tarnwick
