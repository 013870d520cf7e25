/*
 * Names the computer and the user from the host name and the system's account database. The host
 * name is read first because its shortened, capitalised form also serves as the domain part of the
 * user's name.
 */
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "platform/workstation_identity.h"

namespace tarnwick {
namespace {

// The host name's first label in capitals, as a NetBIOS name looks, and the account of the
// process's user as "HOST\name".
class PosixIdentityReader final : public IdentityReader {
  public:
    Result<WorkstationIdentity> Read() override {
        // Zeroed and filled to one byte less than its size, so a cut-off name still ends in NUL.
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) != 0) {
            return SystemError(win32_error::kGeneralFailure);
        }
        const std::string hostName(host);
        // "ws12.lan" gives "ws12"; a name without a dot is taken whole.
        std::wstring computer = utf8::Decode(hostName.substr(0, hostName.find('.')));
        std::transform(computer.begin(), computer.end(), computer.begin(), [](wchar_t character) {
            return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(character)));
        });
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        // A missing account returns 0 with `found` null, hence both tests. The entry's strings lie
        // in `buffer`, which must outlive their use below.
        if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
            found == nullptr) {
            return SystemError(win32_error::kGeneralFailure);
        }
        return WorkstationIdentity{computer, computer + L"\\" + utf8::Decode(found->pw_name)};
    }
};

}  // namespace

std::shared_ptr<IdentityReader> CreateSystemIdentityReader() {
    return std::make_shared<PosixIdentityReader>();
}

}  // namespace tarnwick
