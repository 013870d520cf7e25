#include <windows.h>
// After windows.h:
#include <imagehlp.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

#include "platform/certificate_table.h"
#include "platform/input_file_win.h"
#include "platform/installer_examiner.h"
#include "platform/system_library_win.h"
#include "platform/unique_handle_win.h"
#include "platform/version_resource.h"
#include "platform/windows_path.h"

namespace tarnwick {
namespace {

// The signature check's libraries are loaded on the first call into them: a run that meets no
// signed file never loads them. A handle below exists only after crypt32 loaded.
struct CertStoreTraits {
    using Handle = HCERTSTORE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle store) {
        const auto close = TARNWICK_SYSTEM_FUNCTION(system_libraries::Crypt32(), CertCloseStore);
        if (close != nullptr) close(store, 0);
    }
};

struct CryptMessageTraits {
    using Handle = HCRYPTMSG;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle message) {
        const auto close = TARNWICK_SYSTEM_FUNCTION(system_libraries::Crypt32(), CryptMsgClose);
        if (close != nullptr) close(message);
    }
};

struct CertificateTraits {
    using Handle = PCCERT_CONTEXT;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle certificate) {
        const auto close =
            TARNWICK_SYSTEM_FUNCTION(system_libraries::Crypt32(), CertFreeCertificateContext);
        if (close != nullptr) close(certificate);
    }
};

using UniqueCertStore = UniqueAny<CertStoreTraits>;
using UniqueCryptMessage = UniqueAny<CryptMessageTraits>;
using UniqueCertificate = UniqueAny<CertificateTraits>;

// The most a signature may take up: a few kilobytes are usual, and the file's own claim is
// not taken as the size to allocate.
constexpr DWORD kLargestSignature = 4 << 20;

// A handle of its own on the file that `file` has open: the same file, not opened again by
// name, with its own position, so that the system's reads never move the reads of a copy or
// comparison going on through `file` on another thread. It shares everything: writers are
// kept out, where they are, by `file`'s own handle.
UniqueFile OwnHandle(InputFile& file) {
    const HANDLE opened = HandleOf(file);
    if (opened == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return {};
    }
    return UniqueFile(ReOpenFile(opened, GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
}

bool ReadAtOffset(HANDLE file, std::uint64_t offset, void* buffer, std::size_t size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return size <= MAXDWORD && ReadFile(file, buffer, static_cast<DWORD>(size), &read, &at) != 0 &&
           read == size;
}

ReadAt ReaderOf(HANDLE file) {
    return [file](std::uint64_t offset, void* buffer, std::size_t size) {
        return ReadAtOffset(file, offset, buffer, size);
    };
}

CertificateTable TableOf(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return CertificateTable::kNotAnImage;
    return FindCertificateTable(ReaderOf(file), static_cast<std::uint64_t>(size.QuadPart));
}

// The signature (PKCS #7 signed data) in the file's certificate table; empty without one.
std::vector<BYTE> EmbeddedSignature(HANDLE file) {
    const auto getCertificateData =
        TARNWICK_SYSTEM_FUNCTION(system_libraries::Imagehlp(), ImageGetCertificateData);
    if (getCertificateData == nullptr) return {};
    DWORD size = 0;
    getCertificateData(file, 0, nullptr, &size);
    if (size <= offsetof(WIN_CERTIFICATE, bCertificate) || size > kLargestSignature) return {};
    std::vector<BYTE> buffer(size);
    auto* certificate = reinterpret_cast<WIN_CERTIFICATE*>(buffer.data());
    if (!getCertificateData(file, 0, certificate, &size) ||
        certificate->wCertificateType != WIN_CERT_TYPE_PKCS_SIGNED_DATA ||
        certificate->dwLength > buffer.size() ||
        certificate->dwLength <= offsetof(WIN_CERTIFICATE, bCertificate)) {
        return {};
    }
    return std::vector<BYTE>(certificate->bCertificate, buffer.data() + certificate->dwLength);
}

// The certificate of the signature's first signer, found in the certificates it carries.
UniqueCertificate SignerCertificate(HCERTSTORE store, HCRYPTMSG message, DWORD encoding) {
    const SystemLibrary& crypt32 = system_libraries::Crypt32();
    const auto getParameter = TARNWICK_SYSTEM_FUNCTION(crypt32, CryptMsgGetParam);
    const auto findCertificate = TARNWICK_SYSTEM_FUNCTION(crypt32, CertFindCertificateInStore);
    if (getParameter == nullptr || findCertificate == nullptr) return {};
    DWORD size = 0;
    if (!getParameter(message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size)) return {};
    std::vector<BYTE> buffer(size);
    if (!getParameter(message, CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size)) return {};
    const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(buffer.data());
    CERT_INFO wanted{};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    return UniqueCertificate(
        findCertificate(store, encoding, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
}

// The signature carried in the file: the certificates it brings and the message.
struct CarriedSignature {
    UniqueCertStore store;
    UniqueCryptMessage message;
    DWORD encoding = 0;
};

std::optional<CarriedSignature> ReadCarriedSignature(HANDLE file) {
    std::vector<BYTE> signature = EmbeddedSignature(file);
    if (signature.empty()) return std::nullopt;
    const auto queryObject =
        TARNWICK_SYSTEM_FUNCTION(system_libraries::Crypt32(), CryptQueryObject);
    if (queryObject == nullptr) return std::nullopt;
    CRYPT_DATA_BLOB blob{static_cast<DWORD>(signature.size()), signature.data()};
    CarriedSignature carried;
    if (!queryObject(CERT_QUERY_OBJECT_BLOB, &blob, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED,
                     CERT_QUERY_FORMAT_FLAG_BINARY, 0, &carried.encoding, nullptr, nullptr,
                     carried.store.put(), carried.message.put(), nullptr)) {
        return std::nullopt;
    }
    return carried;
}

// The system's check of the image's hash and signature, through the handle.
std::uint32_t SystemCheck(const std::wstring& path, HANDLE opened) {
    const SystemLibrary& wintrust = system_libraries::Wintrust();
    const auto verifyTrust = TARNWICK_SYSTEM_FUNCTION(wintrust, WinVerifyTrust);
    if (verifyTrust == nullptr) return wintrust.MissingError();
    const std::wstring forCall = PathForFileCalls(path);
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = forCall.c_str();
    file.hFile = opened;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // No window, as the system's own example does: WTD_UI_NONE already keeps every
    // dialog away, and Wine answers INVALID_HANDLE_VALUE by starting the desktop window
    // for this process, which costs a console program a good part of a second.
    const LONG result = verifyTrust(nullptr, &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    verifyTrust(nullptr, &action, &data);
    return static_cast<std::uint32_t>(result);
}

struct ChainTraits {
    using Handle = PCCERT_CHAIN_CONTEXT;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle chain) {
        const auto free =
            TARNWICK_SYSTEM_FUNCTION(system_libraries::Crypt32(), CertFreeCertificateChain);
        if (free != nullptr) free(chain);
    }
};

// Whether the signer's certificate leads, through the certificates the signature carries, to
// a root this computer trusts, judged by the Authenticode policy: not every system's
// WinVerifyTrust asks this (Wine's does not), so it is asked here of every signature.
std::uint32_t ChainCheck(HANDLE file) {
    const SystemLibrary& crypt32 = system_libraries::Crypt32();
    const auto getChain = TARNWICK_SYSTEM_FUNCTION(crypt32, CertGetCertificateChain);
    const auto verifyPolicy = TARNWICK_SYSTEM_FUNCTION(crypt32, CertVerifyCertificateChainPolicy);
    if (getChain == nullptr || verifyPolicy == nullptr) return crypt32.MissingError();
    auto carried = ReadCarriedSignature(file);
    if (!carried) return trust_result::kMalformedSignature;
    const UniqueCertificate signer =
        SignerCertificate(carried->store.get(), carried->message.get(), carried->encoding);
    if (!signer) return trust_result::kMalformedSignature;
    LPSTR codeSigning = const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING);
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof(parameters);
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = &codeSigning;
    UniqueAny<ChainTraits> chain;
    if (!getChain(nullptr, signer.get(), nullptr, carried->store.get(), &parameters, 0, nullptr,
                  chain.put())) {
        return GetLastError();
    }
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof(policy);
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof(status);
    if (!verifyPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, chain.get(), &policy, &status)) {
        return GetLastError();
    }
    return status.dwError;
}

class WindowsInstallerExaminer final : public InstallerExaminer {
  public:
    std::optional<std::wstring> FileVersion(const std::wstring&, InputFile& file) override {
        const UniqueFile own = OwnHandle(file);
        if (!own) return std::nullopt;
        return ImageFileVersion(ReaderOf(own.get()));
    }

    std::uint32_t VerifySignature(const std::wstring& path, InputFile& file) override {
        const UniqueFile own = OwnHandle(file);
        if (!own) return GetLastError();
        return JudgeSignature(TableOf(own.get()), [&]() -> std::uint32_t {
            LARGE_INTEGER start{};
            if (!SetFilePointerEx(own.get(), start, nullptr, FILE_BEGIN)) return GetLastError();
            const std::uint32_t result = SystemCheck(path, own.get());
            if (result != trust_result::kVerified) return result;
            return ChainCheck(own.get());
        });
    }

    std::optional<std::wstring> SignerSubject(const std::wstring&, InputFile& file) override {
        const UniqueFile own = OwnHandle(file);
        if (!own || TableOf(own.get()) != CertificateTable::kAtEnd) return std::nullopt;
        auto carried = ReadCarriedSignature(own.get());
        if (!carried) return std::nullopt;
        const UniqueCertificate certificate =
            SignerCertificate(carried->store.get(), carried->message.get(), carried->encoding);
        if (!certificate) return std::nullopt;
        const auto getNameString =
            TARNWICK_SYSTEM_FUNCTION(system_libraries::Crypt32(), CertGetNameStringW);
        if (getNameString == nullptr) return std::nullopt;
        DWORD format = CERT_X500_NAME_STR;
        const DWORD length =
            getNameString(certificate.get(), CERT_NAME_RDN_TYPE, 0, &format, nullptr, 0);
        if (length <= 1) return std::nullopt;
        std::wstring subject(length, L'\0');
        getNameString(certificate.get(), CERT_NAME_RDN_TYPE, 0, &format, subject.data(), length);
        subject.resize(length - 1);
        return subject;
    }
};

}  // namespace

std::unique_ptr<InstallerExaminer> CreateSystemInstallerExaminer() {
    return std::make_unique<WindowsInstallerExaminer>();
}

}  // namespace tarnwick
