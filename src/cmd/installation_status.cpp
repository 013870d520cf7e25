#include "cmd/installation_status.h"

#include <cstdio>

#include "cmd/tool_texts.h"
#include "server/printable_name.h"

namespace tarnwick {
namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";

std::wstring JsonString(const std::wstring& text) {
    std::wstring json = L"\"";
    for (const wchar_t character : text) {
        switch (character) {
            case L'"':
                json += L"\\\"";
                break;
            case L'\\':
                json += L"\\\\";
                break;
            case L'\n':
                json += L"\\n";
                break;
            case L'\r':
                json += L"\\r";
                break;
            case L'\t':
                json += L"\\t";
                break;
            default:
                if (character < 0x20) {
                    wchar_t escaped[8];
                    std::swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(character));
                    json += escaped;
                } else {
                    json += character;
                }
        }
    }
    return json + L"\"";
}

std::wstring JsonBool(bool value) { return value ? L"true" : L"false"; }

std::wstring JsonStrings(const std::vector<std::wstring>& values) {
    std::wstring json = L"[";
    for (const std::wstring& value : values) {
        if (json.size() > 1) json += L",";
        json += JsonString(value);
    }
    return json + L"]";
}

std::wstring Joined(const std::vector<std::wstring>& values) {
    std::wstring text;
    for (const std::wstring& value : values) text += (text.empty() ? L"" : L", ") + value;
    return text;
}

std::wstring JsonKeptFiles(const std::vector<KeptFile>& files) {
    std::wstring json = L"[";
    for (const KeptFile& file : files) {
        if (json.size() > 1) json += L",";
        json += L"{\"name\":" + JsonString(file.name) + L",\"reason\":" + JsonString(file.reason) +
                L"}";
    }
    return json + L"]";
}

// An empty text is nothing to report.
std::wstring JsonProblem(const std::optional<std::wstring>& problem) {
    return problem && !problem->empty() ? JsonString(*problem) : L"null";
}

bool IsKept(const InstallationStatus& status, const std::wstring& name) {
    if (!status.temporaryFilesKept) return false;
    for (const KeptFile& file : *status.temporaryFilesKept) {
        if (file.name == name) return true;
    }
    return false;
}

// The name a script reads in publishedInstallerSignature.
std::wstring SignatureName(PublishedSignature signature) {
    switch (signature) {
        case PublishedSignature::kSameSigner:
            return L"sameSigner";
        case PublishedSignature::kOtherSigner:
            return L"otherSigner";
        case PublishedSignature::kInvalid:
            return L"invalid";
        case PublishedSignature::kUntrusted:
            return L"untrusted";
        case PublishedSignature::kUnsigned:
            break;
    }
    return L"unsigned";
}

std::wstring SignatureText(PublishedSignature signature) {
    switch (signature) {
        case PublishedSignature::kSameSigner:
            return texts::kSameSigner;
        case PublishedSignature::kOtherSigner:
            return texts::kOtherSigner;
        case PublishedSignature::kInvalid:
            return texts::kInvalidSignature;
        case PublishedSignature::kUntrusted:
            return texts::kUntrustedSignature;
        case PublishedSignature::kUnsigned:
            break;
    }
    return texts::kUnsigned;
}

template <typename T, typename Format>
std::wstring JsonOptional(const std::optional<T>& value, Format format) {
    return value ? format(*value) : L"null";
}

}  // namespace

std::wstring StatusAsText(const InstallationStatus& status) {
    std::wstring text = texts::kStatusInstalled;
    text += (status.installed ? texts::kYes : texts::kNo) + std::wstring(kLineEnd);
    if (!status.installed) return text;
    text += texts::kStatusLocalUrl;
    text += (status.localUpdateUrl.empty() ? texts::kFromInternet : status.localUpdateUrl) +
            std::wstring(kLineEnd);
    text += texts::kStatusConfigFile + status.updaterConfigFile + kLineEnd;
    if (status.configFilePresent) {
        text += texts::kStatusConfigPresent;
        text += *status.configFilePresent ? texts::kPresent : texts::kMissing;
        if (!status.configFileUnreadable.value_or(L"").empty()) {
            text += texts::kUnreadable + *status.configFileUnreadable;
        }
        text += kLineEnd;
    }
    if (status.installerPresent) {
        text += texts::kStatusInstaller;
        text += status.installerFileName.value_or(L"").empty()
                    ? texts::kUnknown
                    : PrintableName(*status.installerFileName);
        text += L", " + std::wstring(*status.installerPresent ? texts::kPresent : texts::kMissing) +
                kLineEnd;
    }
    if (status.configCurrent) {
        text += texts::kStatusConfigCurrent;
        text += (*status.configCurrent ? texts::kYes : texts::kNo) + std::wstring(kLineEnd);
    }
    if (status.installerCurrent) {
        text += texts::kStatusInstallerCurrent;
        text += *status.installerCurrent ? texts::kYes : texts::kNo;
        text += status.installerComparedByContent ? texts::kComparedByContent
                                                  : texts::kComparedByMetadata;
        text += kLineEnd;
    }
    if (!status.installerNotComparable.empty()) {
        text += texts::kStatusInstallerCurrent + std::wstring(texts::kNotComparableBefore) +
                status.installerNotComparable + L")" + kLineEnd;
    }
    if (status.temporaryFiles) {
        std::vector<std::wstring> removable;
        for (const std::wstring& name : *status.temporaryFiles) {
            if (!IsKept(status, name)) removable.push_back(name);
        }
        if (!removable.empty()) {
            text += texts::kStatusTemporaryFiles + Joined(removable) + texts::kTemporaryFilesAfter +
                    kLineEnd;
        }
    }
    for (const KeptFile& file : status.temporaryFilesKept.value_or(std::vector<KeptFile>())) {
        text += texts::kStatusKeptFile + file.name + L" (" + file.reason + texts::kKeptFileAfter +
                kLineEnd;
    }
    if (!status.lockFileProblem.value_or(L"").empty()) {
        text += texts::kStatusLockFile + *status.lockFileProblem + L"." + kLineEnd;
    }
    auto line = [&text](const wchar_t* label, const std::optional<std::wstring>& value) {
        if (value) text += label + *value + kLineEnd;
    };
    line(texts::kStatusInstallerVersion, status.installerVersion);
    line(texts::kStatusPublishedVersion, status.publishedInstallerVersion);
    line(texts::kStatusInstallerSigner, status.installerSigner);
    if (status.publishedInstallerSignature) {
        line(texts::kStatusPublishedSignature, SignatureText(*status.publishedInstallerSignature));
    }
    if (status.folderWritableByUsers) {
        line(texts::kStatusFolderWritable,
             *status.folderWritableByUsers ? texts::kYes : texts::kNo);
    }
    if (status.publishedInstallerUnreadable) {
        line(texts::kStatusPublishedUnreadable,
             texts::kNotReadableBecause + *status.publishedInstallerUnreadable + L")");
    }
    return text;
}

std::wstring StatusAsJson(const InstallationStatus& status) {
    auto orNull = [&status](const std::wstring& value) {
        return status.installed ? JsonString(value) : L"null";
    };
    return L"{\"installed\":" + JsonBool(status.installed) + L",\"localUpdateURL\":" +
           orNull(status.localUpdateUrl) + L",\"updaterConfigFile\":" +
           orNull(status.updaterConfigFile) + L",\"configFilePresent\":" +
           JsonOptional(status.configFilePresent, JsonBool) + L",\"installerFileName\":" +
           JsonOptional(status.installerFileName, JsonString) + L",\"installerPresent\":" +
           JsonOptional(status.installerPresent, JsonBool) + L",\"temporaryFiles\":" +
           JsonOptional(status.temporaryFiles, JsonStrings) + L",\"installerCurrent\":" +
           JsonOptional(status.installerCurrent, JsonBool) + L",\"configCurrent\":" +
           JsonOptional(status.configCurrent, JsonBool) + L",\"configFileUnreadable\":" +
           JsonProblem(status.configFileUnreadable) + L",\"lockFileProblem\":" +
           JsonProblem(status.lockFileProblem) + L",\"temporaryFilesKept\":" +
           JsonOptional(status.temporaryFilesKept, JsonKeptFiles) + L",\"installerVersion\":" +
           JsonOptional(status.installerVersion, JsonString) + L",\"publishedInstallerVersion\":" +
           JsonOptional(status.publishedInstallerVersion, JsonString) + L",\"installerSigner\":" +
           JsonOptional(status.installerSigner, JsonString) + L",\"publishedInstallerSignature\":" +
           JsonOptional(
               status.publishedInstallerSignature,
               [](PublishedSignature signature) { return JsonString(SignatureName(signature)); }) +
           L",\"folderWritableByUsers\":" + JsonOptional(status.folderWritableByUsers, JsonBool) +
           L",\"publishedInstallerUnreadable\":" +
           JsonOptional(status.publishedInstallerUnreadable, JsonString) + L"}" + kLineEnd;
}

}  // namespace tarnwick
