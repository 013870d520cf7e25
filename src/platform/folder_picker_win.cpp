/*
 * Runs the system's file dialog in folder mode: create it, set it up, show it, then turn the
 * chosen item into a path. COM must already be initialised on the calling thread, because nothing
 * here does it.
 */
#include <shobjidl.h>
#include <windows.h>

#include "platform/folder_picker.h"
#include "platform/unique_handle_win.h"

namespace tarnwick {
namespace {

Error ComError(HRESULT result) {
    // A wrapped Win32 error is reduced to its plain code, so 0x80070005 becomes 5; other failures,
    // such as 0x80004005, pass through whole.
    const DWORD code = HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result)
                                                                  : static_cast<DWORD>(result);
    return SystemError(code);
}

}  // namespace

Result<std::wstring> PickFolder(std::intptr_t owner, std::int32_t /*flags*/,
                                const std::wstring& title, const std::wstring& startFolder) {
    UniqueCom<IFileOpenDialog> dialog;
    HRESULT result = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IFileOpenDialog, dialog.put_void());
    if (FAILED(result)) return ComError(result);
    FILEOPENDIALOGOPTIONS options = 0;
    result = dialog->GetOptions(&options);
    if (FAILED(result)) return ComError(result);
    // The new flags are added to the dialog's defaults, which would otherwise be lost.
    // FOS_FORCEFILESYSTEM limits the choice to items that have the file system path requested at
    // the end.
    result =
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    if (FAILED(result)) return ComError(result);
    result = dialog->SetTitle(title.c_str());
    if (FAILED(result)) return ComError(result);
    // A folder that does not exist (yet) leaves the picker where it would open anyway.
    UniqueCom<IShellItem> start;
    if (!startFolder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(startFolder.c_str(), nullptr, IID_IShellItem,
                                              start.put_void()))) {
        dialog->SetFolder(start.get());
    }
    result = dialog->Show(reinterpret_cast<HWND>(owner));
    // Cancelling arrives as a failure code, so this test has to come before the general one.
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::wstring();
    if (FAILED(result)) return ComError(result);
    UniqueCom<IShellItem> item;
    result = dialog->GetResult(item.put());
    if (FAILED(result)) return ComError(result);
    UniqueCoTaskText path;
    result = item->GetDisplayName(SIGDN_FILESYSPATH, path.put());
    if (FAILED(result)) return ComError(result);
    return std::wstring(path.get());
}

}  // namespace tarnwick
