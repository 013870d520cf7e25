#include "server/installer_trust.h"

#include "platform/windows_path.h"
#include "server/command_texts.h"
#include "server/commands.h"

namespace tarnwick {

SignatureVerdict VerdictOf(std::uint32_t trustResult) {
    switch (trustResult) {
        case trust_result::kVerified:
            return SignatureVerdict::kVerified;
        case trust_result::kNoSignature:
        case trust_result::kSubjectFormUnknown:
        case trust_result::kProviderUnknown:
            return SignatureVerdict::kUnsigned;
        default:
            return SignatureVerdict::kInvalid;
    }
}

PublishedSignatureCheck CheckPublishedSignature(
    InstallerExaminer& examiner, const std::wstring& installer,
    const std::optional<std::wstring>& referenceSigner) {
    PublishedSignatureCheck check;
    check.trustResult = examiner.VerifySignature(installer);
    switch (VerdictOf(check.trustResult)) {
        case SignatureVerdict::kUnsigned:
            check.signature = PublishedSignature::kUnsigned;
            return check;
        case SignatureVerdict::kInvalid:
            check.signature = PublishedSignature::kInvalid;
            return check;
        case SignatureVerdict::kVerified:
            break;
    }
    check.signer = examiner.SignerSubject(installer);
    check.signature = referenceSigner && check.signer == referenceSigner
                          ? PublishedSignature::kSameSigner
                          : PublishedSignature::kOtherSigner;
    return check;
}

std::optional<std::wstring> ProgramFolderInstallerName(FileSystem& files,
                                                       const std::wstring& programFolder,
                                                       const std::wstring& configName,
                                                       unsigned codePage) {
    if (!IsPlainFileName(configName)) return std::nullopt;
    auto name = ReadInstallerNameFrom(files, programFolder + configName, codePage);
    if (!name.ok() || !IsPlainFileName(name.value())) return std::nullopt;
    return name.value();
}

std::wstring InvalidSignatureText(const std::wstring& installer, std::uint32_t trustResult) {
    return texts::kInvalidSignatureBefore + installer + texts::kInvalidSignatureMiddle +
           DescribeSystemError(trustResult);
}

Status RefuseInvalidSignature(InstallerExaminer& examiner, const std::wstring& installer) {
    const std::uint32_t result = examiner.VerifySignature(installer);
    if (VerdictOf(result) != SignatureVerdict::kInvalid) return std::nullopt;
    return Error{result, InvalidSignatureText(installer, result)};
}

}  // namespace tarnwick
