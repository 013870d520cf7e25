// What `TarnwickCmd status` reports about an installation, as text or as one JSON object.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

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
};

std::wstring StatusAsText(const InstallationStatus& status);
std::wstring StatusAsJson(const InstallationStatus& status);

}  // namespace tarnwick
