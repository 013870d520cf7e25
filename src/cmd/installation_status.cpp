/*
 * Turns an InstallationStatus into the two forms in which it is reported: lines for a person and a
 * JSON object for scripts. Many of its fields are optional, and a field without a value was not
 * determined: the text mostly leaves its line out, while the JSON keeps the key and writes null.
 * The small helpers above the public functions convert single values, and StatusAsJson merely
 * serialises what StatusJson builds. Nothing here reads files or settings or changes the status.
 */
#include "cmd/installation_status.h"

#include "cmd/tool_texts.h"
#include "platform/utf8.h"
#include "server/printable_name.h"

namespace tarnwick {
namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";

// The separator depends on the text so far, not on the position: "a" and "b" give "a, b", and no
// values give an empty text.
std::wstring Joined(const std::vector<std::wstring>& values) {
    std::wstring text;
    for (const std::wstring& value : values) text += (text.empty() ? L"" : L", ") + value;
    return text;
}

Json JsonKeptFiles(const std::vector<KeptFile>& files) {
    // Starting as an array makes an empty list come out as [], which a script can tell from the
    // null of a list that was not determined.
    Json json = Json::array();
    for (const KeptFile& file : files) {
        Json kept;
        kept["name"] = JsonString(file.name);
        kept["reason"] = JsonString(file.reason);
        json.push_back(std::move(kept));
    }
    return json;
}

Json JsonStrings(const std::vector<std::wstring>& values) {
    Json json = Json::array();
    for (const std::wstring& value : values) json.push_back(JsonString(value));
    return json;
}

// An empty text is nothing to report.
Json JsonProblem(const std::optional<std::wstring>& problem) {
    return problem && !problem->empty() ? JsonString(*problem) : Json();
}

// Compares the exact name. StatusAsText uses this to keep a file out of the list of removable ones
// when it has a line of its own with the reason.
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
    // Reached by kUnsigned and by a value that matches no case. Scripts compare these names, so
    // changing one breaks them, unlike the wording in SignatureText.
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

// Calls the format only when there is a value. False, an empty text and an empty list are values
// too and do not turn into null, in contrast to JsonProblem, which treats an empty text like a
// missing one.
template <typename T, typename Format>
Json JsonOptional(const std::optional<T>& value, Format format) {
    return value ? Json(format(*value)) : Json();
}

// Gives JsonOptional a function to call for plain flags, as JsonString does for texts.
Json JsonBool(bool value) { return value; }

}  // namespace

std::wstring StatusAsText(const InstallationStatus& status) {
    std::wstring text = texts::kStatusInstalled;
    text += (status.installed ? texts::kYes : texts::kNo) + std::wstring(kLineEnd);
    // Without an installation the remaining fields have nothing to describe, so the text ends
    // after its first line.
    if (!status.installed) return text;
    text += texts::kStatusLocalUrl;
    text += (status.localUpdateUrl.empty() ? texts::kFromInternet
                                           : PrintableName(status.localUpdateUrl)) +
            std::wstring(kLineEnd);
    text += texts::kStatusConfigFile + PrintableName(status.updaterConfigFile) + kLineEnd;
    // A missing value counts as valid here: only an explicit false adds the line.
    if (!status.localUpdateFolderValid.value_or(true)) {
        text += texts::kStatusFolderInvalid + std::wstring(kLineEnd);
    }
    if (status.configFilePresent) {
        text += texts::kStatusConfigPresent;
        text += *status.configFilePresent ? texts::kPresent : texts::kMissing;
        // The reason goes on the same line, after the word for present or missing, and is left out
        // when it is missing or empty.
        if (!status.configFileUnreadable.value_or(L"").empty()) {
            text += texts::kUnreadable + *status.configFileUnreadable;
        }
        text += kLineEnd;
    }
    if (status.installerPresent) {
        text += texts::kStatusInstaller;
        // A missing and an empty name both show as unknown. value_or turns the first into the
        // second, so the optional is dereferenced only when it holds a name.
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
    // Uses the label of the line above with the reason in place of yes or no. The two conditions
    // are independent, so a status that sets both fields would show both lines.
    if (!status.installerNotComparable.empty()) {
        text += texts::kStatusInstallerCurrent + std::wstring(texts::kNotComparableBefore) +
                status.installerNotComparable + L")" + kLineEnd;
    }
    if (status.temporaryFiles) {
        std::vector<std::wstring> removable;
        for (const std::wstring& name : *status.temporaryFiles) {
            // With temporary files a, b and c, of which b is kept, this line names "a, c" and the
            // loop below reports b. When all of them are kept, the line is dropped.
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
    // Appends to the text by reference and writes nothing for a missing value, so optional fields
    // can be passed as they are. An empty text that is present still gets its line.
    auto line = [&text](const wchar_t* label, const std::optional<std::wstring>& value) {
        if (value) text += label + *value + kLineEnd;
    };
    line(texts::kStatusInstallerVersion, status.installerVersion);
    line(texts::kStatusPublishedVersion, status.publishedInstallerVersion);
    line(texts::kStatusInstallerSigner, status.installerSigner);
    // Tested here because SignatureText needs the value itself; a missing signature must not be
    // shown as unsigned.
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

// Writes every key whatever the status holds, so a script can read each one without testing that
// it exists. ShowStatus also passes this object to the workstation's record, so a renamed key
// changes both outputs.
Json StatusJson(const InstallationStatus& status) {
    Json json;
    json["installed"] = status.installed;
    // Null means not installed. An installation without a local URL gives "" instead, where the
    // text output says that updates come from the internet.
    json["localUpdateURL"] = status.installed ? JsonString(status.localUpdateUrl) : Json();
    json["updaterConfigFile"] = status.installed ? JsonString(status.updaterConfigFile) : Json();
    json["configFilePresent"] = JsonOptional(status.configFilePresent, JsonBool);
    json["installerFileName"] = JsonOptional(status.installerFileName, JsonString);
    json["installerPresent"] = JsonOptional(status.installerPresent, JsonBool);
    json["temporaryFiles"] = JsonOptional(status.temporaryFiles, JsonStrings);
    json["installerCurrent"] = JsonOptional(status.installerCurrent, JsonBool);
    json["configCurrent"] = JsonOptional(status.configCurrent, JsonBool);
    // The two problem fields become null for an empty text as well, so a script need only test for
    // null to know whether there is a problem.
    json["configFileUnreadable"] = JsonProblem(status.configFileUnreadable);
    json["lockFileProblem"] = JsonProblem(status.lockFileProblem);
    json["temporaryFilesKept"] = JsonOptional(status.temporaryFilesKept, JsonKeptFiles);
    json["installerVersion"] = JsonOptional(status.installerVersion, JsonString);
    json["publishedInstallerVersion"] = JsonOptional(status.publishedInstallerVersion, JsonString);
    json["installerSigner"] = JsonOptional(status.installerSigner, JsonString);
    json["publishedInstallerSignature"] = JsonOptional(
        status.publishedInstallerSignature,
        [](PublishedSignature signature) { return JsonString(SignatureName(signature)); });
    json["folderWritableByUsers"] = JsonOptional(status.folderWritableByUsers, JsonBool);
    // Goes through JsonOptional, not JsonProblem: an empty reason stays "" and still tells that
    // the published installer could not be read.
    json["publishedInstallerUnreadable"] =
        JsonOptional(status.publishedInstallerUnreadable, JsonString);
    json["localUpdateFolderValid"] = JsonOptional(status.localUpdateFolderValid, JsonBool);
    return json;
}

std::wstring StatusAsJson(const InstallationStatus& status) {
    // The serialised JSON is UTF-8 and is decoded because the callers write wide text; the line
    // end is added after it, outside the JSON.
    return utf8::Decode(JsonText(StatusJson(status))) + kLineEnd;
}

}  // namespace tarnwick
