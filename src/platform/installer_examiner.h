// What Tarnwick reads from an installer besides its bytes: the version in its resources and
// its Authenticode signature. Every answer comes from a file the file system has open, so
// that what is checked is what is copied or compared, never a file found again by its name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace tarnwick {

// Results of the signature check that the portable code tells apart or words itself.
namespace trust_result {
constexpr std::uint32_t kVerified = 0;
constexpr std::uint32_t kProviderUnknown = 0x800B0001;       // TRUST_E_PROVIDER_UNKNOWN
constexpr std::uint32_t kSubjectFormUnknown = 0x800B0003;    // TRUST_E_SUBJECT_FORM_UNKNOWN
constexpr std::uint32_t kNoSignature = 0x800B0100;           // TRUST_E_NOSIGNATURE
constexpr std::uint32_t kBadDigest = 0x80096010;             // TRUST_E_BAD_DIGEST
constexpr std::uint32_t kMalformedSignature = 0x80096011;    // TRUST_E_MALFORMED_SIGNATURE
constexpr std::uint32_t kCertificateSignature = 0x80096004;  // TRUST_E_CERT_SIGNATURE
constexpr std::uint32_t kExpired = 0x800B0101;               // CERT_E_EXPIRED
constexpr std::uint32_t kUntrustedRoot = 0x800B0109;         // CERT_E_UNTRUSTEDROOT
constexpr std::uint32_t kChaining = 0x800B010A;              // CERT_E_CHAINING
constexpr std::uint32_t kUntrustedTestRoot = 0x800B010D;     // CERT_E_UNTRUSTEDTESTROOT
constexpr std::uint32_t kWrongUsage = 0x800B0110;            // CERT_E_WRONG_USAGE
constexpr std::uint32_t kExplicitDistrust = 0x800B0111;      // TRUST_E_EXPLICIT_DISTRUST
constexpr std::uint32_t kUntrustedCa = 0x800B0112;           // CERT_E_UNTRUSTEDCA
constexpr std::uint32_t kRevoked = 0x80092010;               // CRYPT_E_REVOKED
constexpr std::uint32_t kRevocationOffline = 0x80092013;     // CRYPT_E_REVOCATION_OFFLINE
}  // namespace trust_result

class InstallerExaminer {
  public:
    virtual ~InstallerExaminer() = default;
    // Each function reads `file`, which the file system opened from `path` (named only in
    // what the system may report), without moving where the file's own reads go on: one
    // thread may check a file while another copies it.

    // The file version of the version resource as "a.b.c.d"; nothing without a version
    // resource.
    virtual std::optional<std::wstring> FileVersion(const std::wstring& path, InputFile& file) = 0;
    // Checks the file's embedded signature against its bytes and the signer's certificate
    // chain against the roots this computer trusts, without asking the user and without
    // reaching the network; returns trust_result::kVerified or why not (an HRESULT). A file
    // that is no PE image, or carries no certificate table, is told apart without asking the
    // system; one whose table is present but cannot be read is a damaged signature.
    virtual std::uint32_t VerifySignature(const std::wstring& path, InputFile& file) = 0;
    // The subject of the certificate that signed the file, read from a certificate table that
    // stands where a signed image keeps it (nothing is verified); nothing otherwise.
    virtual std::optional<std::wstring> SignerSubject(const std::wstring& path,
                                                      InputFile& file) = 0;
};

// The system's examiner. Where the system has no signature check, no file is signed.
std::unique_ptr<InstallerExaminer> CreateSystemInstallerExaminer();

}  // namespace tarnwick
