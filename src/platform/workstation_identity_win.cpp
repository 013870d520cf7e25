#define SECURITY_WIN32
#include <windows.h>

#include <security.h>

#include <algorithm>

#include "platform/system_library_win.h"
#include "platform/workstation_identity.h"

namespace tarnwick {
namespace {

constexpr int kAttempts = 4;

// Calls `query` with a buffer that grows to the size it asks for; `query` takes the buffer
// and its size in characters and, on success, leaves the length without the final NUL.
template <typename Size, typename Query>
Result<std::wstring> QueryName(Query query) {
    std::wstring name(64, L'\0');
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Size size = static_cast<Size>(name.size());
        if (query(name.data(), &size)) {
            name.resize(size);
            return name;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_MORE_DATA && error != ERROR_INSUFFICIENT_BUFFER) {
            return SystemError(error);
        }
        name.assign(std::max<std::size_t>(size, name.size() * 2), L'\0');
    }
    return SystemError(ERROR_MORE_DATA);
}

class SystemIdentityReader final : public IdentityReader {
  public:
    Result<WorkstationIdentity> Read() override {
        auto computer = QueryName<DWORD>([](wchar_t* buffer, DWORD* size) {
            return GetComputerNameExW(ComputerNameNetBIOS, buffer, size) != FALSE;
        });
        if (!computer.ok()) return computer.error();
        // The user's name comes from the security providers, which load a dozen libraries
        // of their own: only a run that writes a report loads them.
        const auto getUserName =
            TARNWICK_SYSTEM_FUNCTION(system_libraries::Secur32(), GetUserNameExW);
        if (getUserName == nullptr) return SystemError(system_libraries::Secur32().MissingError());
        auto user = QueryName<ULONG>([getUserName](wchar_t* buffer, ULONG* size) {
            return getUserName(NameSamCompatible, buffer, size) != FALSE;
        });
        if (!user.ok()) return user.error();
        return WorkstationIdentity{computer.value(), user.value()};
    }
};

}  // namespace

std::shared_ptr<IdentityReader> CreateSystemIdentityReader() {
    return std::make_shared<SystemIdentityReader>();
}

}  // namespace tarnwick
