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

// Unsigned is a file without a signature or of a kind that carries none; untrusted a
// signature that matches the file's bytes but whose signer's certificate leads to no root
// this computer trusts; every other failure (altered bytes, a damaged signature, a revoked or
// expired certificate) is a signature that does not verify.
enum class SignatureVerdict { kVerified, kUnsigned, kUntrusted, kInvalid };

SignatureVerdict VerdictOf(std::uint32_t trustResult);

// Whether set-up and extract may publish an installer of this verdict: a signed one only
// where it verifies, an unsigned one as before there were signatures.
bool MayPublish(SignatureVerdict verdict);

// A published installer's signature against the program folder's installer's signer.
enum class PublishedSignature { kSameSigner, kOtherSigner, kInvalid, kUnsigned, kUntrusted };

struct PublishedSignatureCheck {
    PublishedSignature signature = PublishedSignature::kUnsigned;
    std::uint32_t trustResult = trust_result::kNoSignature;
    std::optional<std::wstring> signer;  // of the published installer, when it verifies
};

// Verifies the open installer `file` (opened from `installer`; reading all of it when it is
// signed) and compares its signer's subject with `referenceSigner`, the subject of the
// program folder's installer's signer.
PublishedSignatureCheck CheckPublishedSignature(InstallerExaminer& examiner,
                                                const std::wstring& installer, InputFile& file,
                                                const std::optional<std::wstring>& referenceSigner);

// The name of the installer that the program folder's configuration file names, where it is
// a plain file name.
std::optional<std::wstring> ProgramFolderInstallerName(FileSystem& files,
                                                       const std::wstring& programFolder,
                                                       const std::wstring& configName,
                                                       unsigned codePage);

// Why a signature check gave `trustResult`, in words of Tarnwick's own where the result is
// one an administrator meets, followed by the code in hexadecimal: "… (0x80096010)".
std::wstring TrustResultText(std::uint32_t trustResult);

// "The signature of the installer … is invalid: <why>".
std::wstring InvalidSignatureText(const std::wstring& installer, std::uint32_t trustResult);

}  // namespace tarnwick
