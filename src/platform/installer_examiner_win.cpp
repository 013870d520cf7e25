#include <windows.h>
// After windows.h:
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

#include "platform/installer_examiner.h"
#include "platform/unique_handle_win.h"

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

std::wstring VersionText(const VS_FIXEDFILEINFO& info) {
    return std::to_wstring(HIWORD(info.dwFileVersionMS)) + L"." +
           std::to_wstring(LOWORD(info.dwFileVersionMS)) + L"." +
           std::to_wstring(HIWORD(info.dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(info.dwFileVersionLS));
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
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        if (size == 0) return std::nullopt;
        std::vector<BYTE> data(size);
        if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
        void* fixed = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), L"\\", &fixed, &length) ||
            length < sizeof(VS_FIXEDFILEINFO)) {
            return std::nullopt;
        }
        const auto& info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
        if (info.dwSignature != VS_FFI_SIGNATURE) return std::nullopt;
        return VersionText(info);
    }

    std::uint32_t VerifySignature(const std::wstring& path) override {
        WINTRUST_FILE_INFO file{};
        file.cbStruct = sizeof(file);
        file.pcwszFilePath = path.c_str();
        WINTRUST_DATA data{};
        data.cbStruct = sizeof(data);
        data.dwUIChoice = WTD_UI_NONE;
        data.fdwRevocationChecks = WTD_REVOKE_NONE;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &file;
        data.dwStateAction = WTD_STATEACTION_VERIFY;
        data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        const HWND noUser = static_cast<HWND>(INVALID_HANDLE_VALUE);
        const LONG result = WinVerifyTrust(noUser, &action, &data);
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(noUser, &action, &data);
        return static_cast<std::uint32_t>(result);
    }

    std::optional<std::wstring> SignerSubject(const std::wstring& path) override {
        DWORD encoding = 0;
        UniqueCertStore store;
        UniqueCryptMessage message;
        if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(),
                              CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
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
