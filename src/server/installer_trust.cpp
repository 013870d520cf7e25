/*
 * Sorts the result code of a signature check into a verdict, and turns the same code into text for
 * messages. CheckPublishedSignature maps the verdict on a published installer to its own outcome
 * and goes on to the signer only when the signature verifies. ProgramFolderInstallerName stands
 * apart: it reads which installer a configuration file names.
 */
#include "server/installer_trust.h"

#include <cstdio>

#include "platform/windows_path.h"
#include "server/command_texts.h"
#include "server/commands.h"

namespace tarnwick {
namespace {

// Tarnwick's own words for the results an administrator meets; nothing for the others.
const wchar_t* OwnTrustText(std::uint32_t trustResult) {
    // Null sends TrustResultText to the system's description, so a code left out here still gets a
    // text.
    switch (trustResult) {
        case trust_result::kBadDigest:
            return texts::kTrustBadDigest;
        case trust_result::kNoSignature:
            return texts::kTrustNoSignature;
        case trust_result::kSubjectFormUnknown:
        case trust_result::kProviderUnknown:
            return texts::kTrustNotAProgram;
        case trust_result::kMalformedSignature:
            return texts::kTrustMalformed;
        case trust_result::kCertificateSignature:
            return texts::kTrustCertificateSignature;
        case trust_result::kExpired:
            return texts::kTrustExpired;
        case trust_result::kUntrustedRoot:
            return texts::kTrustUntrustedRoot;
        case trust_result::kChaining:
            return texts::kTrustChaining;
        case trust_result::kUntrustedTestRoot:
            return texts::kTrustTestRoot;
        case trust_result::kWrongUsage:
            return texts::kTrustWrongUsage;
        case trust_result::kExplicitDistrust:
            return texts::kTrustDistrusted;
        case trust_result::kUntrustedCa:
            return texts::kTrustUntrustedCa;
        case trust_result::kRevoked:
            return texts::kTrustRevoked;
        case trust_result::kRevocationOffline:
            return texts::kTrustRevocationOffline;
        default:
            return nullptr;
    }
}

}  // namespace

// A code not listed here counts as invalid, so MayPublish refuses a result that has no case.
// Expired and revoked certificates end there too: they have a text in OwnTrustText but no case
// here.
SignatureVerdict VerdictOf(std::uint32_t trustResult) {
    switch (trustResult) {
        case trust_result::kVerified:
            return SignatureVerdict::kVerified;
        case trust_result::kNoSignature:
        case trust_result::kSubjectFormUnknown:
        case trust_result::kProviderUnknown:
            return SignatureVerdict::kUnsigned;
        case trust_result::kUntrustedRoot:
        case trust_result::kChaining:
        case trust_result::kUntrustedTestRoot:
        case trust_result::kExplicitDistrust:
        case trust_result::kUntrustedCa:
            return SignatureVerdict::kUntrusted;
        default:
            return SignatureVerdict::kInvalid;
    }
}

// An untrusted or invalid signature is refused although a file with none passes.
bool MayPublish(SignatureVerdict verdict) {
    return verdict == SignatureVerdict::kVerified || verdict == SignatureVerdict::kUnsigned;
}

PublishedSignatureCheck CheckPublishedSignature(
    InstallerExaminer& examiner, const std::wstring& installer, InputFile& file,
    const std::optional<std::wstring>& referenceSigner) {
    PublishedSignatureCheck check;
    check.trustResult = examiner.VerifySignature(installer, file);
    switch (VerdictOf(check.trustResult)) {
        case SignatureVerdict::kUnsigned:
            check.signature = PublishedSignature::kUnsigned;
            return check;
        case SignatureVerdict::kUntrusted:
            check.signature = PublishedSignature::kUntrusted;
            return check;
        case SignatureVerdict::kInvalid:
            check.signature = PublishedSignature::kInvalid;
            return check;
        case SignatureVerdict::kVerified:
            break;
    }
    // Reached only for a verified signature, so signer stays empty with every other outcome.
    check.signer = examiner.SignerSubject(installer, file);
    // Two empty optionals compare equal, so without the first test an unknown signer would match a
    // missing reference. A missing reference therefore gives kOtherSigner.
    check.signature = referenceSigner && check.signer == referenceSigner
                          ? PublishedSignature::kSameSigner
                          : PublishedSignature::kOtherSigner;
    return check;
}

std::optional<std::wstring> ProgramFolderInstallerName(FileSystem& files,
                                                       const std::wstring& programFolder,
                                                       const std::wstring& configName,
                                                       unsigned codePage) {
    // Checked before it is joined to programFolder, so that only a plain name is looked up there.
    if (!IsPlainFileName(configName)) return std::nullopt;
    auto name = ReadInstallerNameFrom(files, programFolder + configName, codePage);
    // The name comes from the file's contents and gets the same test. A failed read gives nothing
    // as well, so the caller cannot tell the two apart.
    if (!name.ok() || !IsPlainFileName(name.value())) return std::nullopt;
    return name.value();
}

std::wstring TrustResultText(std::uint32_t trustResult) {
    // "0x", eight digits and the final null take 11 of the 16 characters.
    wchar_t code[16];
    std::swprintf(code, std::size(code), L"0x%08X", static_cast<unsigned>(trustResult));
    const wchar_t* own = OwnTrustText(trustResult);
    std::wstring why = own ? std::wstring(own) : DescribeSystemError(trustResult);
    // The system's fallback for a code it has no text for names it in decimal.
    if (why == L"Fehler " + std::to_wstring(trustResult)) why = texts::kTrustUnknown;
    // The code follows a known text too. If the system has no text for 0x80000001 and gives
    // "Fehler 2147483649", the result is kTrustUnknown followed by " (0x80000001)".
    return why + L" (" + code + L")";
}

std::wstring InvalidSignatureText(const std::wstring& installer, std::uint32_t trustResult) {
    return texts::kInvalidSignatureBefore + installer + texts::kInvalidSignatureMiddle +
           TrustResultText(trustResult);
}

}  // namespace tarnwick
