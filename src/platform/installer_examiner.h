// What Tarnwick reads from an installer besides its bytes: the version in its resources and
// its Authenticode signature.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick {

// Results of the system's signature check that the portable code tells apart.
namespace trust_result {
constexpr std::uint32_t kVerified = 0;
constexpr std::uint32_t kProviderUnknown = 0x800B0001;     // TRUST_E_PROVIDER_UNKNOWN
constexpr std::uint32_t kSubjectFormUnknown = 0x800B0003;  // TRUST_E_SUBJECT_FORM_UNKNOWN
constexpr std::uint32_t kNoSignature = 0x800B0100;         // TRUST_E_NOSIGNATURE
}  // namespace trust_result

class InstallerExaminer {
  public:
    virtual ~InstallerExaminer() = default;
    // The file version of the version resource as "a.b.c.d"; nothing without the file or
    // without a version resource.
    virtual std::optional<std::wstring> FileVersion(const std::wstring& path) = 0;
    // Checks the file's embedded signature against its bytes, without asking the user and
    // without reaching the network; returns the system's result (trust_result::kVerified or
    // an HRESULT). A file without a signature is told apart without reading all of it.
    virtual std::uint32_t VerifySignature(const std::wstring& path) = 0;
    // The subject of the certificate that signed the file, read from the signature alone
    // (nothing is verified); nothing for a file without a readable signature.
    virtual std::optional<std::wstring> SignerSubject(const std::wstring& path) = 0;
};

// The system's examiner. Where the system has no signature check, no file is signed.
std::unique_ptr<InstallerExaminer> CreateSystemInstallerExaminer();

}  // namespace tarnwick
