// Gathers what `TarnwickCmd status` reports: the settings, and what the local update folder
// holds compared with the program folder.
#pragma once

#include <optional>
#include <string>

#include "cmd/installation_status.h"
#include "core/services.h"

namespace tarnwick {

// How the folder's installer is compared with the program folder's.
enum class InstallerComparison {
    kMetadata,  // size and last-write time: cheap enough for a detection script on a share
    kContent,   // size and every byte, for the publisher's own check
};

// A published configuration file to report on instead of the one the settings name.
struct PublishedConfigFile {
    std::wstring folder;  // ends in "\"
    std::wstring name;
};

// The status of an installed application whose settings store is attached. The folder fields
// describe `published` where it is given, else the folder and file in the settings. A failure
// to read the settings leaves as UnexpectedError; what cannot be read in the folder is
// reported as missing or not current.
InstallationStatus ReadInstallationStatus(const Services& services, SettingsStore& settings,
                                          InstallerComparison comparison,
                                          const std::optional<PublishedConfigFile>& published = {});

// Whether `folder` holds what set-up would publish there now from the program folder: the
// configuration file `configName` as set-up would write it (when `withConfig`) and the
// installer it names, by size and last-write time and, where they agree, by every byte, each
// installer read through one open file. Writes nothing.
bool HoldsWhatWouldBePublished(const Services& services, const std::wstring& folder,
                               const std::wstring& configName, bool withConfig);

}  // namespace tarnwick
