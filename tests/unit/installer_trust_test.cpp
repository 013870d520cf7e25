// The judgements behind the trust checks: a signature check's result as a verdict, a
// published installer's signer against the program folder's, and who may write a folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folder_access.h"
#include "server/installer_trust.h"
#include "support/case_name.h"
#include "support/memory_file.h"
#include "support/temp_folder.h"
#include "support/trust_fakes.h"

namespace tarnwick {
namespace {

using testing::FakeInstallerExaminer;
using Kind = AccessEntry::Kind;

// Results that the table below expects to be kInvalid or kUntrusted, given as the raw codes that a
// signature check returns.
constexpr std::uint32_t kBadDigest = 0x80096010;      // TRUST_E_BAD_DIGEST
constexpr std::uint32_t kUntrustedRoot = 0x800B0109;  // CERT_E_UNTRUSTEDROOT
constexpr std::uint32_t kExpired = 0x800B0101;        // CERT_E_EXPIRED
constexpr std::uint32_t kRevoked = 0x80092010;        // CRYPT_E_REVOKED
constexpr std::uint32_t kExplicitDistrust = 0x800B0111;

TEST(SignatureVerdictTest, AMissingSignatureIsUnsignedAnUntrustedChainUntrustedTheRestInvalid) {
    // Only a missing or unrecognised signature counts as unsigned. The last row is a plain Win32
    // error, not a result about trust: a file that could not be found must not pass as unsigned,
    // because MayPublish accepts unsigned files.
    const std::pair<std::uint32_t, SignatureVerdict> cases[] = {
        {trust_result::kVerified, SignatureVerdict::kVerified},
        {trust_result::kNoSignature, SignatureVerdict::kUnsigned},
        {trust_result::kSubjectFormUnknown, SignatureVerdict::kUnsigned},
        {trust_result::kProviderUnknown, SignatureVerdict::kUnsigned},
        {kBadDigest, SignatureVerdict::kInvalid},
        {trust_result::kMalformedSignature, SignatureVerdict::kInvalid},
        {kUntrustedRoot, SignatureVerdict::kUntrusted},
        {trust_result::kChaining, SignatureVerdict::kUntrusted},
        {kExplicitDistrust, SignatureVerdict::kUntrusted},
        {kExpired, SignatureVerdict::kInvalid},
        {kRevoked, SignatureVerdict::kInvalid},
        {win32_error::kFileNotFound, SignatureVerdict::kInvalid},
    };
    for (const auto& [result, verdict] : cases) {
        EXPECT_EQ(VerdictOf(result), verdict) << std::hex << result;
        // An unsigned file may be published, a badly signed one may not. A result moved from
        // kInvalid to kUnsigned would therefore open the way to publishing it.
        EXPECT_EQ(MayPublish(verdict),
                  verdict == SignatureVerdict::kVerified || verdict == SignatureVerdict::kUnsigned);
    }
}

// Every result is explained with its code in hexadecimal, in words of our own where an
// administrator meets it, never as a decimal number.
TEST(TrustResultTextTest, NamesTheCodeInHexadecimal) {
    const std::pair<std::uint32_t, std::wstring> cases[] = {
        {kBadDigest, L"Die Datei wurde nach dem Signieren verändert (0x80096010)"},
        {trust_result::kNoSignature, L"Die Datei trägt keine Signatur (0x800B0100)"},
        {trust_result::kMalformedSignature,
         L"Die Signatur ist beschädigt oder deckt nicht die ganze Datei (etwa weil nach dem "
         L"Signieren Daten angehängt wurden) (0x80096011)"},
        {kUntrustedRoot,
         L"Das Zertifikat des Herausgebers führt zu keinem Stammzertifikat, dem dieser Computer "
         L"vertraut (0x800B0109)"},
        {kExpired,
         L"Das Zertifikat des Herausgebers ist abgelaufen oder noch nicht gültig (0x800B0101)"},
        {kRevoked, L"Das Zertifikat des Herausgebers wurde widerrufen (0x80092010)"},
    };
    for (const auto& [result, text] : cases) EXPECT_EQ(TrustResultText(result), text);
    // A code without a text of its own still has to name itself, so only the end of the text is
    // compared.
    const std::wstring unknown = TrustResultText(0x8009FFFF);
    // The tail has 13 characters: a blank, two brackets and the ten characters of 0x8009FFFF.
    EXPECT_EQ(unknown.substr(unknown.size() - 13), L" (0x8009FFFF)");
    // The same code in decimal would read 2148139007.
    EXPECT_EQ(unknown.find(std::to_wstring(0x8009FFFFu)), std::wstring::npos);
}

// One answer of the signature check together with the signer to compare against. An empty
// referenceSigner stands for a program folder without a signer, an empty publishedSigner for a
// file from which no signer was read.
struct PublishedCase {
    const char* name;
    std::uint32_t trustResult;
    std::optional<std::wstring> publishedSigner;
    std::optional<std::wstring> referenceSigner;
    PublishedSignature expected;
};

class PublishedSignatureTest : public ::testing::TestWithParam<PublishedCase> {};

TEST_P(PublishedSignatureTest, ComparesTheSubjectOfAVerifiedSignatureOnly) {
    const PublishedCase& test = GetParam();
    FakeInstallerExaminer examiner;
    // The prepared answer is stored under the same path that the check is given below. Its third
    // member stays empty in all cases.
    examiner.installers[L"C:\\Pub\\s.exe"] = {test.trustResult, test.publishedSigner, {}};
    // The content is the same in each case, so the outcomes differ only by the examiner's answer
    // and the reference signer.
    testing::MemoryInputFile file("MZ");
    const PublishedSignatureCheck check =
        CheckPublishedSignature(examiner, L"C:\\Pub\\s.exe", file, test.referenceSigner);
    EXPECT_EQ(check.signature, test.expected);
    // The raw result is handed on beside the judgement, also for a verified file, so that a caller
    // can still explain it.
    EXPECT_EQ(check.trustResult, test.trustResult);
    // The examiner is asked exactly once, and for the path given.
    EXPECT_EQ(examiner.verified, std::vector<std::wstring>{L"C:\\Pub\\s.exe"});
}

const std::wstring kMaker = L"CN=Maker, O=Maker GmbH";
const std::wstring kOther = L"CN=Someone, O=Elsewhere";

// The trust result is judged first and the subjects are compared only after kVerified: a file with
// a bad digest is kInvalid although both subjects are kMaker. Without a reference signer even a
// verified file is kOtherSigner, so a missing reference never counts as a match.
INSTANTIATE_TEST_SUITE_P(
    Cases, PublishedSignatureTest,
    ::testing::Values(
        PublishedCase{"SameSubject", trust_result::kVerified, kMaker, kMaker,
                      PublishedSignature::kSameSigner},
        PublishedCase{"OtherSubject", trust_result::kVerified, kOther, kMaker,
                      PublishedSignature::kOtherSigner},
        PublishedCase{"ProgramFolderUnsigned", trust_result::kVerified, kMaker, std::nullopt,
                      PublishedSignature::kOtherSigner},
        PublishedCase{"AlteredWithTheMakersSubject", kBadDigest, kMaker, kMaker,
                      PublishedSignature::kInvalid},
        PublishedCase{"UntrustedChain", kUntrustedRoot, kMaker, kMaker,
                      PublishedSignature::kUntrusted},
        PublishedCase{"Expired", kExpired, kMaker, kMaker, PublishedSignature::kInvalid},
        PublishedCase{"Revoked", kRevoked, kMaker, kMaker, PublishedSignature::kInvalid},
        PublishedCase{"NoSignature", trust_result::kNoSignature, std::nullopt, kMaker,
                      PublishedSignature::kUnsigned},
        PublishedCase{"NotAPeFile", trust_result::kSubjectFormUnknown, std::nullopt, kMaker,
                      PublishedSignature::kUnsigned}),
    testing::CaseName());

// Access masks for the entries below. kModify contains the bit of kAddFile (0xBF includes 0x2) but
// not that of kWriteDac, while kReadAndExecute contains neither. The two generic masks share no
// bit with kAddFile, so they have to be recognised as write access in their own right.
constexpr std::uint32_t kGenericWrite = 0x40000000;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kAddFile = 0x2;
constexpr std::uint32_t kReadAndExecute = 0x001200A9;
constexpr std::uint32_t kWriteDac = 0x40000;
constexpr std::uint32_t kModify = 0x001301BF;

// The false says that the entry applies to the folder itself and not just to what is created in
// it.
AccessEntry Allow(const wchar_t* sid, std::uint32_t mask) {
    return {Kind::kAllow, false, mask, sid};
}
AccessEntry Deny(const wchar_t* sid, std::uint32_t mask) { return {Kind::kDeny, false, mask, sid}; }
// An inherit-only entry: it is passed on to children and grants nothing on the folder itself.
AccessEntry AllowToChildren(const wchar_t* sid, std::uint32_t mask) {
    return {Kind::kAllow, true, mask, sid};
}

// The first member of the FolderAcl tells whether there is a list at all, which an empty list
// alone could not show.
struct AclCase {
    const char* name;
    FolderAcl acl;
    bool writable;
};

class WritableByUsersTest : public ::testing::TestWithParam<AclCase> {};

// Order matters, because Windows lets the first entry that settles a right decide it. A deny
// protects only if it stands before the allow.
TEST_P(WritableByUsersTest, WalksTheEntriesInOrder) {
    EXPECT_EQ(IsWritableByUsers(GetParam().acl), GetParam().writable);
}

// Entries for Administrators and for Users that must not make a folder writable by themselves;
// they stand beside the entry under test in several cases.
const AccessEntry kAdminsFull = Allow(L"S-1-5-32-544", kGenericAll);
const AccessEntry kUsersRead = Allow(L"S-1-5-32-545", kReadAndExecute);

// No list at all grants everything, an empty list nothing. Broad groups count as users, a single
// account such as the one ending in 1105 does not. Domain groups are told by their last number,
// 513 or 514, after exactly three numbers of the domain, so S-1-5-21-10-20-513 does not match. A
// deny of kAddFile for Everyone ahead of kModify leaves 0x001301BD, which no longer counts as
// writing. A deny for Interactive (S-1-5-4) does not reach users who come over the network, so the
// folder stays writable.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritableByUsersTest,
    ::testing::Values(
        AclCase{"NullDacl", FolderAcl{false, {}}, true},
        AclCase{"EmptyDacl", FolderAcl{true, {}}, false},
        AclCase{"PublishersOnly",
                FolderAcl{true, {kAdminsFull, kUsersRead, Allow(L"S-1-5-21-1-2-3-1105", kModify)}},
                false},
        AclCase{"EveryoneGenericWrite", FolderAcl{true, {Allow(L"S-1-1-0", kGenericWrite)}}, true},
        AclCase{"UsersAddFile", FolderAcl{true, {kAdminsFull, Allow(L"S-1-5-32-545", kAddFile)}},
                true},
        AclCase{"AuthenticatedUsersModify", FolderAcl{true, {Allow(L"S-1-5-11", kModify)}}, true},
        AclCase{"InteractiveGenericAll", FolderAcl{true, {Allow(L"S-1-5-4", kGenericAll)}}, true},
        AclCase{"AnonymousAddFile", FolderAcl{true, {Allow(L"S-1-5-7", kAddFile)}}, true},
        AclCase{"GuestsAddFile", FolderAcl{true, {Allow(L"S-1-5-32-546", kAddFile)}}, true},
        AclCase{"DomainUsers", FolderAcl{true, {Allow(L"S-1-5-21-10-20-30-513", kModify)}}, true},
        AclCase{"DomainGuests", FolderAcl{true, {Allow(L"S-1-5-21-10-20-30-514", kAddFile)}}, true},
        AclCase{"DomainAdmins", FolderAcl{true, {Allow(L"S-1-5-21-10-20-30-512", kModify)}}, false},
        AclCase{"NotADomainSid", FolderAcl{true, {Allow(L"S-1-5-21-10-20-513", kModify)}}, false},
        AclCase{"UsersMayChangeThePermissions",
                FolderAcl{true, {Allow(L"S-1-5-32-545", kWriteDac)}}, true},
        AclCase{"DenyForEveryoneBeforeTheAllow",
                FolderAcl{true, {Deny(L"S-1-1-0", kAddFile), Allow(L"S-1-5-32-545", kModify)}},
                false},
        AclCase{"DenyAfterTheAllowComesTooLate",
                FolderAcl{true, {Allow(L"S-1-5-32-545", kModify), Deny(L"S-1-1-0", kGenericAll)}},
                true},
        AclCase{"DenyOfAnotherRightDoesNotHelp",
                FolderAcl{true, {Deny(L"S-1-1-0", kWriteDac), Allow(L"S-1-5-32-545", kAddFile)}},
                true},
        AclCase{"DenyForInteractiveLeavesNetworkUsers",
                FolderAcl{true, {Deny(L"S-1-5-4", kGenericAll), Allow(L"S-1-5-32-545", kModify)}},
                true},
        AclCase{"InheritOnlyEntryIsSkipped",
                FolderAcl{true, {kAdminsFull, AllowToChildren(L"S-1-5-32-545", kGenericAll)}},
                false},
        AclCase{"InheritOnlyDenyDoesNotProtect",
                FolderAcl{true,
                          {AccessEntry{Kind::kDeny, true, kGenericAll, L"S-1-1-0"},
                           Allow(L"S-1-5-11", kModify)}},
                true},
        AclCase{"CreatorOwner", FolderAcl{true, {Allow(L"S-1-3-0", kGenericAll)}}, false},
        AclCase{"OtherEntryKinds",
                FolderAcl{true, {AccessEntry{Kind::kOther, false, kGenericAll, L"S-1-1-0"}}},
                false}),
    testing::CaseName());

#ifndef _WIN32
// The native layer presents a folder's permissions for others as Wine does: an entry for
// Everyone.
TEST(FolderAccessReaderTest, OthersWritePermissionLetsEveryoneWrite) {
    const testing::TempFolder folder;
    const auto reader = CreateSystemFolderAccessReader();
    // The two modes differ in the write bits for group and others. The owner keeps full access in
    // both, so the folder can still be read and removed afterwards.
    for (const auto& [mode, writable] : {std::pair{std::filesystem::perms(0777), true},
                                         std::pair{std::filesystem::perms(0755), false}}) {
        std::filesystem::permissions(folder.Native(), mode);
        auto acl = reader->ReadAcl(folder.Path());
        // The value may be read only after this check.
        ASSERT_TRUE(acl.ok());
        EXPECT_EQ(IsWritableByUsers(acl.value()), writable);
    }
    // A folder that is not there has to give an error. An access list would be misleading either
    // way: none at all would read as writable, an empty one as protected.
    EXPECT_FALSE(reader->ReadAcl(folder.Path() + L"missing\\").ok());
}
#endif

}  // namespace
}  // namespace tarnwick
