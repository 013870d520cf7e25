// The folder field beyond an edit control's own behaviour: it takes a path as long as
// Windows allows and refuses a longer paste audibly instead of cutting it; it takes a folder
// dragged onto it from Explorer; and it tells a screen reader why set-up is off.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <string>

namespace tarnwick {

class FolderField {
  public:
    FolderField() = default;
    FolderField(const FolderField&) = delete;
    FolderField& operator=(const FolderField&) = delete;
    ~FolderField();

    // Takes over `field`. The folder of a drop arrives at `owner` as `droppedMessage`,
    // its LPARAM a std::wstring* that the receiver takes over (see TakeDroppedFolder).
    void Attach(HWND field, HWND owner, UINT droppedMessage);
    // While a command runs nothing dropped is taken.
    void TakeDrops(bool takes) { takesDrops_ = takes; }
    // The accessible description of the field: why set-up is off, or the empty text.
    void Describe(const std::wstring& description);

  private:
    static LRESULT CALLBACK Procedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    bool PasteFits() const;
    void OnDrop(HDROP drop) const;

    HWND field_ = nullptr;
    HWND owner_ = nullptr;
    UINT droppedMessage_ = 0;
    bool takesDrops_ = true;
    std::shared_ptr<std::wstring> description_ = std::make_shared<std::wstring>();
};

// The folder that a drop's notice carries; the notice's LPARAM is given up.
std::wstring TakeDroppedFolder(LPARAM notice);

}  // namespace tarnwick
