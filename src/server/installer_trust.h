// The judgement of an installer's signature: whether set-up and extract may publish it, and
// how a published installer's signer compares with the program folder's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/installer_examiner.h"

namespace tarnwick {

enum class SignatureVerdict { kVerified, kUnsigned, kInvalid };

// Unsigned is a file without a signature or of a kind that carries none; every other
// failure (altered bytes, a chain to no trusted root, a revoked or expired certificate) is a
// signature that does not verify.
SignatureVerdict VerdictOf(std::uint32_t trustResult);

// A published installer's signature against the program folder's installer's signer.
enum class PublishedSignature { kSameSigner, kOtherSigner, kInvalid, kUnsigned };

struct PublishedSignatureCheck {
    PublishedSignature signature = PublishedSignature::kUnsigned;
    std::uint32_t trustResult = trust_result::kNoSignature;
    std::optional<std::wstring> signer;  // of the published installer, when it verifies
};

// Verifies `installer` (reading all of it when it is signed) and compares its signer's
// subject with `referenceSigner`, the subject of the program folder's installer's signer.
PublishedSignatureCheck CheckPublishedSignature(InstallerExaminer& examiner,
                                                const std::wstring& installer,
                                                const std::optional<std::wstring>& referenceSigner);

// The name of the installer that the program folder's configuration file names, where it is
// a plain file name.
std::optional<std::wstring> ProgramFolderInstallerName(FileSystem& files,
                                                       const std::wstring& programFolder,
                                                       const std::wstring& configName,
                                                       unsigned codePage);

// "The signature of the installer … is invalid: <the system's reason>".
std::wstring InvalidSignatureText(const std::wstring& installer, std::uint32_t trustResult);

// Refuses an installer whose signature does not verify, naming it and the system's reason.
Status RefuseInvalidSignature(InstallerExaminer& examiner, const std::wstring& installer);

}  // namespace tarnwick
