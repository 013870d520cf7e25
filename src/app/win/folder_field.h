// The folder field beyond an edit control's own behaviour: it takes a path as long as
// Windows allows and refuses a longer paste audibly instead of cutting it; it takes a folder
// dragged onto it from Explorer; and it tells a screen reader why set-up is off.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tarnwick {

class FolderField {
  public:
    FolderField() = default;
    FolderField(const FolderField&) = delete;
    FolderField& operator=(const FolderField&) = delete;
    ~FolderField();

    // Takes over `field`. That a drop has named a folder is posted to `owner` as
    // `droppedMessage`; the folder itself waits here for TakeDroppedFolder.
    void Attach(HWND field, HWND owner, UINT droppedMessage);
    // The folder of the last drop, once: nothing when no drop has named one since. The
    // notice carries nothing, so that one posted by another program takes nothing but this.
    std::optional<std::wstring> TakeDroppedFolder();
    // While a command runs nothing dropped is taken.
    void TakeDrops(bool takes) { takesDrops_ = takes; }
    // The accessible description of the field: why set-up is off, or the empty text.
    void Describe(const std::wstring& description);

  private:
    // Where the thread that looks at a drop leaves its folder for the window's thread. Shared
    // with that thread, which may outlive the field.
    struct DroppedFolder {
        std::mutex mutex;
        std::optional<std::wstring> folder;
    };

    static LRESULT CALLBACK Procedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    bool PasteFits() const;
    void OnDrop(HDROP drop) const;

    HWND field_ = nullptr;
    HWND owner_ = nullptr;
    UINT droppedMessage_ = 0;
    bool takesDrops_ = true;
    std::shared_ptr<std::wstring> description_ = std::make_shared<std::wstring>();
    std::shared_ptr<DroppedFolder> dropped_ = std::make_shared<DroppedFolder>();
};

}  // namespace tarnwick
