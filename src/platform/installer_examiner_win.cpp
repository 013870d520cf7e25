#include <windows.h>
// After windows.h:
#include <imagehlp.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

#include "platform/certificate_table.h"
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

// Opens the installer as the readers of a published folder do: sharing read, write and
// delete, so that a publisher replacing it never makes the examination fail. The system's
// functions that take a path share less; they get this handle or its bytes instead. Only a
// file on a disk, never a pipe or a device that a read could wait on.
UniqueFile OpenShared(const std::wstring& path) {
    UniqueFile file(CreateFileW(PathForFileCalls(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (file && GetFileType(file.get()) != FILE_TYPE_DISK) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return file;
}

bool ReadAtOffset(HANDLE file, std::uint64_t offset, void* buffer, std::size_t size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return size <= MAXDWORD && ReadFile(file, buffer, static_cast<DWORD>(size), &read, &at) != 0 &&
           read == size;
}

// The result the system gives a file without a signature, told from the file's headers
// without loading the system's check; nothing where the file has a certificate table, or
// where its headers cannot be read (a read that fails, not one that finds the file short),
// so that only the system can tell.
std::optional<std::uint32_t> UnsignedByItsHeaders(HANDLE file) {
    bool readFailed = false;
    const CertificateTable table =
        FindCertificateTable([&](std::uint64_t offset, void* buffer, std::size_t size) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            DWORD read = 0;
            if (size > MAXDWORD) return false;
            if (!ReadFile(file, buffer, static_cast<DWORD>(size), &read, &at)) {
                readFailed = GetLastError() != ERROR_HANDLE_EOF;
                return false;
            }
            return read == size;
        });
    if (readFailed) return std::nullopt;
    switch (table) {
        case CertificateTable::kNoImage:
            return trust_result::kSubjectFormUnknown;
        case CertificateTable::kAbsent:
            return trust_result::kNoSignature;
        case CertificateTable::kPresent:
            break;
    }
    return std::nullopt;
}

// The signature (PKCS #7 signed data) in the file's certificate table; empty without one.
std::vector<BYTE> EmbeddedSignature(HANDLE file) {
    if (UnsignedByItsHeaders(file)) return {};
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

class WindowsInstallerExaminer final : public InstallerExaminer {
  public:
    std::optional<std::wstring> FileVersion(const std::wstring& path) override {
        const UniqueFile file = OpenShared(path);
        if (!file) return std::nullopt;
        return ImageFileVersion([&file](std::uint64_t offset, void* buffer, std::size_t size) {
            return ReadAtOffset(file.get(), offset, buffer, size);
        });
    }

    std::uint32_t VerifySignature(const std::wstring& path) override {
        const UniqueFile opened = OpenShared(path);
        if (!opened) return GetLastError();
        const std::wstring forCall = PathForFileCalls(path);
        if (const auto result = UnsignedByItsHeaders(opened.get())) return *result;
        const SystemLibrary& wintrust = system_libraries::Wintrust();
        const auto verifyTrust = TARNWICK_SYSTEM_FUNCTION(wintrust, WinVerifyTrust);
        if (verifyTrust == nullptr) return wintrust.MissingError();
        WINTRUST_FILE_INFO file{};
        file.cbStruct = sizeof(file);
        file.pcwszFilePath = forCall.c_str();
        file.hFile = opened.get();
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

    std::optional<std::wstring> SignerSubject(const std::wstring& path) override {
        const UniqueFile file = OpenShared(path);
        if (!file) return std::nullopt;
        std::vector<BYTE> signature = EmbeddedSignature(file.get());
        if (signature.empty()) return std::nullopt;
        const SystemLibrary& crypt32 = system_libraries::Crypt32();
        const auto queryObject = TARNWICK_SYSTEM_FUNCTION(crypt32, CryptQueryObject);
        const auto getNameString = TARNWICK_SYSTEM_FUNCTION(crypt32, CertGetNameStringW);
        if (queryObject == nullptr || getNameString == nullptr) return std::nullopt;
        CRYPT_DATA_BLOB blob{static_cast<DWORD>(signature.size()), signature.data()};
        DWORD encoding = 0;
        UniqueCertStore store;
        UniqueCryptMessage message;
        if (!queryObject(CERT_QUERY_OBJECT_BLOB, &blob, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED,
                         CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, nullptr, nullptr, store.put(),
                         message.put(), nullptr)) {
            return std::nullopt;
        }
        const UniqueCertificate certificate =
            SignerCertificate(store.get(), message.get(), encoding);
        if (!certificate) return std::nullopt;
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
