// What `TarnwickCmd status` reports about an installation, as text or as one JSON object.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/json_writer.h"
#include "server/installer_trust.h"

namespace tarnwick {

// A file under a temporary file's name that the next set-up or extract will not remove.
struct KeptFile {
    std::wstring name;
    std::wstring reason;
};

struct InstallationStatus {
    bool installed = false;
    std::wstring localUpdateUrl;  // empty: updates come from the internet
    std::wstring updaterConfigFile;
    // Only for a local update folder: whether it holds the configuration file, the
    // installer that file names, and whether that installer is there.
    std::optional<bool> configFilePresent;
    std::optional<std::wstring> installerFileName;
    std::optional<bool> installerPresent;
    // Temporary files that runs killed before their end left in the folder.
    std::optional<std::vector<std::wstring>> temporaryFiles;
    // Only where the program folder has an installer and a configuration file to compare
    // with: whether the folder holds what set-up would publish from it now.
    std::optional<bool> installerCurrent;
    bool installerComparedByContent = false;  // else by size and last-write time
    // Why the installers could not be compared byte for byte, when they could not.
    std::wstring installerNotComparable;
    std::optional<bool> configCurrent;
    // Only for a local update folder: why a configuration file that is there cannot be read,
    // why the lock file keeps set-up and extract out, and which of the temporary files stay
    // (empty texts and list: nothing to report).
    std::optional<std::wstring> configFileUnreadable;
    std::optional<std::wstring> lockFileProblem;
    std::optional<std::vector<KeptFile>> temporaryFilesKept;
    // The version resources of the program folder's installer and the folder's.
    std::optional<std::wstring> installerVersion;
    std::optional<std::wstring> publishedInstallerVersion;
    // The subject of the program folder's installer's signer, and, only when told to verify,
    // how the folder's installer's signature compares with it.
    std::optional<std::wstring> installerSigner;
    std::optional<PublishedSignature> publishedInstallerSignature;
    // Whether a group that holds every user may write into the folder; nothing when its
    // permissions cannot be read.
    std::optional<bool> folderWritableByUsers;
    // Why the folder's installer, which is there, cannot be read; nothing when it can (its
    // signature is then not judged at all: an unreadable file says nothing about its bytes).
    std::optional<std::wstring> publishedInstallerUnreadable;
    // Only for a local update folder: whether anything can stand at its name (no character
    // that no name can hold, not longer than Windows' longest path).
    std::optional<bool> localUpdateFolderValid;
};

std::wstring StatusAsText(const InstallationStatus& status);
// The fields of `status --json`, in their order.
Json StatusJson(const InstallationStatus& status);
// The same as one line of text ending in CR LF.
std::wstring StatusAsJson(const InstallationStatus& status);

}  // namespace tarnwick
