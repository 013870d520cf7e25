// What the window and TarnwickCmd reach the outside world through: the components they
// create, the file system and where the program's own files lie.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <chrono>

#include "core/command_runner.h"
#include "core/probe_runner.h"
#include "platform/drive_lookup.h"
#include "platform/event_log.h"
#include "platform/file_system.h"
#include "platform/folder_access.h"
#include "platform/installer_examiner.h"
#include "platform/local_time.h"
#include "platform/registry_reader.h"
#include "platform/settings_store.h"
#include "platform/workstation_identity.h"

namespace tarnwick {

struct Services {
    std::function<std::unique_ptr<RegistryReader>()> createRegistryReader;
    std::function<std::unique_ptr<SettingsStore>()> createSettingsStore;
    FileSystem& files;
    unsigned codePage;           // of the updater configuration file
    std::wstring programFolder;  // ends in "\"
    // The window's write probes and commands; TarnwickCmd runs both in line and leaves them
    // empty.
    std::function<std::unique_ptr<ProbeRunner>()> createProbeRunner = {};
    std::function<std::unique_ptr<CommandRunner>()> createCommandRunner = {};
    // The time, for the progress of a long copy.
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
    // The time of day, for a workstation's record and the age of records, and its local form.
    std::function<std::chrono::system_clock::time_point()> utcClock =
        std::chrono::system_clock::now;
    std::function<std::optional<CivilTime>(std::int64_t)> localTime = LocalTimeOf;
    // Reads installers' signatures and versions, and who may write a folder.
    std::shared_ptr<InstallerExaminer> installers = CreateSystemInstallerExaminer();
    std::shared_ptr<FolderAccessReader> folderAccess = CreateSystemFolderAccessReader();
    // Where each successful change is recorded.
    std::shared_ptr<EventSink> events = CreateSystemEventSink();
    // Which drive a folder lies on, and a network drive's name on its server.
    std::shared_ptr<DriveLookup> drives = CreateSystemDriveLookup();
    // Who runs the program on which computer, for a workstation's record in a report folder.
    std::shared_ptr<IdentityReader> identity = CreateSystemIdentityReader();
};

}  // namespace tarnwick
