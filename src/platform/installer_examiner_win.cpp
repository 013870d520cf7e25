#include <windows.h>
// After windows.h:
#include <imagehlp.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

#include "platform/installer_examiner.h"
#include "platform/unique_handle_win.h"
#include "platform/version_resource.h"
#include "platform/windows_path.h"

namespace tarnwick {
namespace {

struct CertStoreTraits {
    using Handle = HCERTSTORE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle store) { ::CertCloseStore(store, 0); }
};

struct CryptMessageTraits {
    using Handle = HCRYPTMSG;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle message) { ::CryptMsgClose(message); }
};

struct CertificateTraits {
    using Handle = PCCERT_CONTEXT;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle certificate) { ::CertFreeCertificateContext(certificate); }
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

// The signature (PKCS #7 signed data) in the file's certificate table; empty without one.
std::vector<BYTE> EmbeddedSignature(HANDLE file) {
    DWORD size = 0;
    ImageGetCertificateData(file, 0, nullptr, &size);
    if (size <= offsetof(WIN_CERTIFICATE, bCertificate) || size > kLargestSignature) return {};
    std::vector<BYTE> buffer(size);
    auto* certificate = reinterpret_cast<WIN_CERTIFICATE*>(buffer.data());
    if (!ImageGetCertificateData(file, 0, certificate, &size) ||
        certificate->wCertificateType != WIN_CERT_TYPE_PKCS_SIGNED_DATA ||
        certificate->dwLength > buffer.size() ||
        certificate->dwLength <= offsetof(WIN_CERTIFICATE, bCertificate)) {
        return {};
    }
    return std::vector<BYTE>(certificate->bCertificate, buffer.data() + certificate->dwLength);
}

// The certificate of the signature's first signer, found in the certificates it carries.
UniqueCertificate SignerCertificate(HCERTSTORE store, HCRYPTMSG message, DWORD encoding) {
    DWORD size = 0;
    if (!CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size)) return {};
    std::vector<BYTE> buffer(size);
    if (!CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size)) return {};
    const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(buffer.data());
    CERT_INFO wanted{};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    return UniqueCertificate(
        CertFindCertificateInStore(store, encoding, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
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
        const LONG result = WinVerifyTrust(nullptr, &action, &data);
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(nullptr, &action, &data);
        return static_cast<std::uint32_t>(result);
    }

    std::optional<std::wstring> SignerSubject(const std::wstring& path) override {
        const UniqueFile file = OpenShared(path);
        if (!file) return std::nullopt;
        std::vector<BYTE> signature = EmbeddedSignature(file.get());
        if (signature.empty()) return std::nullopt;
        CRYPT_DATA_BLOB blob{static_cast<DWORD>(signature.size()), signature.data()};
        DWORD encoding = 0;
        UniqueCertStore store;
        UniqueCryptMessage message;
        if (!CryptQueryObject(CERT_QUERY_OBJECT_BLOB, &blob, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED,
                              CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, nullptr, nullptr,
                              store.put(), message.put(), nullptr)) {
            return std::nullopt;
        }
        const UniqueCertificate certificate =
            SignerCertificate(store.get(), message.get(), encoding);
        if (!certificate) return std::nullopt;
        DWORD format = CERT_X500_NAME_STR;
        const DWORD length =
            CertGetNameStringW(certificate.get(), CERT_NAME_RDN_TYPE, 0, &format, nullptr, 0);
        if (length <= 1) return std::nullopt;
        std::wstring subject(length, L'\0');
        CertGetNameStringW(certificate.get(), CERT_NAME_RDN_TYPE, 0, &format, subject.data(),
                           length);
        subject.resize(length - 1);
        return subject;
    }
};

}  // namespace

std::unique_ptr<InstallerExaminer> CreateSystemInstallerExaminer() {
    return std::make_unique<WindowsInstallerExaminer>();
}

}  // namespace tarnwick
