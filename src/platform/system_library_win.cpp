/*
 * Loads libraries from the system folder and owns their module handles. A constructor that fails
 * leaves module_ null and the reason in loadError_, so lookups through FindAddress give null and
 * the caller can ask for the error afterwards. The accessors in system_libraries each build one
 * object on their first call and return that same object from then on.
 */
#include "platform/system_library_win.h"

#include <utility>

#include "platform/windows_path.h"

namespace tarnwick {

SystemLibrary::SystemLibrary(const std::wstring& fileName) {
    // LoadLibraryExW would take a path as it stands, whatever the search flag says.
    if (!IsPlainFileName(fileName)) {
        loadError_ = ERROR_INVALID_NAME;
        return;
    }
    module_ = LoadLibraryExW(fileName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Taken at once, because a later system call may overwrite the thread's last error.
    if (module_ == nullptr) loadError_ = GetLastError();
}

SystemLibrary::SystemLibrary(SystemLibrary&& other) noexcept
    : module_(std::exchange(other.module_, nullptr)),
      loadError_(std::exchange(other.loadError_, ERROR_SUCCESS)) {}

SystemLibrary& SystemLibrary::operator=(SystemLibrary&& other) noexcept {
    // Moving an object onto itself would otherwise free the very library it is to keep.
    if (this != &other) {
        if (module_ != nullptr) FreeLibrary(module_);
        module_ = std::exchange(other.module_, nullptr);
        loadError_ = std::exchange(other.loadError_, ERROR_SUCCESS);
    }
    return *this;
}

SystemLibrary::~SystemLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
}

FARPROC SystemLibrary::FindAddress(const char* name) const {
    return module_ != nullptr ? GetProcAddress(module_, name) : nullptr;
}

namespace system_libraries {

// Function-local statics: the first caller loads, callers on other threads meanwhile wait.
const SystemLibrary& Crypt32() {
    // A failed load is kept too: later callers get the same object with its error, and the load is
    // not tried again.
    static const SystemLibrary library(L"crypt32.dll");
    return library;
}

const SystemLibrary& Imagehlp() {
    static const SystemLibrary library(L"imagehlp.dll");
    return library;
}

const SystemLibrary& Mpr() {
    static const SystemLibrary library(L"mpr.dll");
    return library;
}

const SystemLibrary& Secur32() {
    static const SystemLibrary library(L"secur32.dll");
    return library;
}

const SystemLibrary& Wintrust() {
    static const SystemLibrary library(L"wintrust.dll");
    return library;
}

}  // namespace system_libraries
}  // namespace tarnwick
