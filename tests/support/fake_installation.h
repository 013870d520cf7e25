// An installation made of fakes, for tests of the window's logic and of TarnwickCmd: the
// installation record's value, whether the settings store attaches and what it holds, and
// real program and target folders. Every component call goes into one log.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services.h"
#include "support/fakes.h"
#include "support/identity_fake.h"
#include "support/inline_runners.h"
#include "support/temp_folder.h"
#include "support/trust_fakes.h"

namespace tarnwick::testing {

class FakeInstallation {
  public:
    Services MakeServices() { return MakeServices(*files); }
    // The same, with file operations going through `through` (which may wrap `files`).
    Services MakeServices(FileSystem& through) {
        Services services{[this] { return std::make_unique<FakeRegistryReader>(log, installed); },
                          [this] {
                              stores_.push_back(std::make_unique<FakeSettingsStore>(log));
                              FakeSettingsStore& store = *stores_.back();
                              store.attachable = attachable;
                              store.values = settings;
                              store.failWriteNumber = failSettingsWrite;
                              return std::make_unique<BorrowedSettingsStore>(store);
                          },
                          through,
                          1252,
                          program.Path(),
                          [this] { return std::make_unique<InlineProbeRunner>(*files); },
                          [] { return std::make_unique<InlineCommandRunner>(); }};
        services.installers = examiner;
        services.folderAccess = folderAccess;
        services.events = events;
        services.drives = drives;
        services.identity = identity;
        services.utcClock = [this] { return now; };
        return services;
    }

    // The settings store created last; it outlives whoever used it.
    FakeSettingsStore& Store() { return *stores_.back(); }

    std::optional<std::wstring> installed = L"1";  // nullopt: no record
    bool attachable = true;
    std::map<std::wstring, std::wstring> settings;  // "section\key" -> value, at creation
    int failSettingsWrite = 0;  // the settings write (from 1) that fails; 0: none
    TempFolder program;
    TempFolder target;
    std::unique_ptr<FileSystem> files = CreateSystemFileSystem();
    CallLog log;
    std::shared_ptr<FakeInstallerExaminer> examiner = std::make_shared<FakeInstallerExaminer>();
    std::shared_ptr<FakeDriveLookup> drives = std::make_shared<FakeDriveLookup>();
    std::shared_ptr<FakeFolderAccessReader> folderAccess =
        std::make_shared<FakeFolderAccessReader>();
    std::shared_ptr<FakeEventSink> events = std::make_shared<FakeEventSink>();
    std::shared_ptr<FakeIdentityReader> identity = std::make_shared<FakeIdentityReader>();
    std::chrono::system_clock::time_point now =
        std::chrono::sys_days(std::chrono::year{2026} / 12 / 16) + std::chrono::hours(7) +
        std::chrono::minutes(51) + std::chrono::seconds(17);

  private:
    std::vector<std::unique_ptr<FakeSettingsStore>> stores_;
};

}  // namespace tarnwick::testing
