// Libraries of the system folder that only some commands need (the signature check, a
// network drive's share name, the user's name in a report), loaded when a command first calls
// into them instead of being imported up front: a run that does not need one never loads it,
// and starts as fast as a program without it.
#pragma once

#include <windows.h>

#include <string>
#include <type_traits>

namespace tarnwick {

// Owns one loaded library; moving hands it on, destruction frees it.
class SystemLibrary {
  public:
    // Loads `fileName` ("wintrust.dll") from the system folder alone: never from the
    // program's folder, the current folder or PATH. A name with folder parts, a drive or a
    // stream is refused with ERROR_INVALID_NAME before anything is loaded.
    explicit SystemLibrary(const std::wstring& fileName);
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;
    SystemLibrary(SystemLibrary&& other) noexcept;
    SystemLibrary& operator=(SystemLibrary&& other) noexcept;
    ~SystemLibrary();

    explicit operator bool() const { return module_ != nullptr; }

    // The entry point `name`, typed as `FunctionPointer`; null where the library did not
    // load or has no such entry point. Call it through TARNWICK_SYSTEM_FUNCTION, which
    // takes the type from the system's header.
    template <typename FunctionPointer>
    FunctionPointer Find(const char* name) const {
        static_assert(std::is_pointer_v<FunctionPointer> &&
                      std::is_function_v<std::remove_pointer_t<FunctionPointer>>);
        // Through a pointer to a function without parameters, which converts to any other
        // function pointer without a warning; FARPROC itself does not.
        return reinterpret_cast<FunctionPointer>(reinterpret_cast<void (*)()>(FindAddress(name)));
    }

    // Why an entry point is missing: the error of the load, or ERROR_PROC_NOT_FOUND where
    // the library loaded.
    DWORD MissingError() const { return module_ != nullptr ? ERROR_PROC_NOT_FOUND : loadError_; }

  private:
    FARPROC FindAddress(const char* name) const;

    HMODULE module_ = nullptr;
    DWORD loadError_ = ERROR_SUCCESS;
};

// The process's one copy of each library that is loaded on demand: loaded by the first
// caller, from any thread, and kept until the process ends.
namespace system_libraries {
const SystemLibrary& Crypt32();   // certificates and signed messages
const SystemLibrary& Imagehlp();  // an image's certificate table
const SystemLibrary& Mpr();       // the shares behind network drives
const SystemLibrary& Secur32();   // the user's name for a report (its security providers)
const SystemLibrary& Wintrust();  // the system's signature check
}  // namespace system_libraries

}  // namespace tarnwick

// The function `function` of `library`, typed as the system's header declares it, so that
// its type and its name are spelt once and cannot disagree; null where it is missing:
//   const auto verify = TARNWICK_SYSTEM_FUNCTION(system_libraries::Wintrust(), WinVerifyTrust);
// The declaration is only looked at, never linked: the program imports nothing from the
// library.
#define TARNWICK_SYSTEM_FUNCTION(library, function) (library).Find<decltype(&::function)>(#function)
