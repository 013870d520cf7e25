// Stand-ins for the installer examiner, the folder access reader and the Application log:
// what each installer's signature check gives, the folder's DACL, the events reported.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "platform/folder_access.h"
#include "platform/installer_examiner.h"

namespace tarnwick::testing {

// What the system reports about one installer.
struct InstallerFacts {
    std::uint32_t trustResult = trust_result::kSubjectFormUnknown;
    std::optional<std::wstring> signer;
    std::optional<std::wstring> version;
};

// Answers by the path the file was opened from; may be asked from a second thread while the
// test's thread waits for the run.
class FakeInstallerExaminer final : public InstallerExaminer {
  public:
    std::optional<std::wstring> FileVersion(const std::wstring& path, InputFile&) override {
        if (onFileVersion) onFileVersion(path);
        return FactsOf(path).version;
    }
    std::uint32_t VerifySignature(const std::wstring& path, InputFile&) override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            verified.push_back(path);
        }
        if (onVerify) onVerify(path);
        return FactsOf(path).trustResult;
    }
    std::optional<std::wstring> SignerSubject(const std::wstring& path, InputFile&) override {
        return FactsOf(path).signer;
    }

    std::map<std::wstring, InstallerFacts> installers;  // by path; others are unsigned
    std::vector<std::wstring> verified;                 // in the order they were verified
    // Called during each check, on the checking thread: a test holds a check here.
    std::function<void(const std::wstring&)> onVerify;
    // Called as each file's version is read: a test moves another build under its name here.
    std::function<void(const std::wstring&)> onFileVersion;

  private:
    std::mutex mutex_;
    InstallerFacts FactsOf(const std::wstring& path) const {
        auto found = installers.find(path);
        return found == installers.end() ? InstallerFacts{} : found->second;
    }
};

class FakeFolderAccessReader final : public FolderAccessReader {
  public:
    Result<FolderAcl> ReadAcl(const std::wstring&) override { return acl; }

    Result<FolderAcl> acl = FolderAcl{};  // present and empty: nobody may write
};

// The Application log of a user "Anna" on the computer "PC-7": keeps what was reported.
class FakeEventSink final : public EventSink {
  public:
    struct Event {
        std::uint32_t id;
        std::vector<std::wstring> strings;
    };
    void Report(std::uint32_t eventId, const std::vector<std::wstring>& strings) override {
        events.push_back({eventId, strings});
    }
    std::wstring UserName() override { return L"Anna"; }
    std::wstring ComputerName() override { return L"PC-7"; }

    std::vector<Event> events;
};

// A DACL that lets Everyone write.
inline FolderAcl EveryoneMayWrite() {
    return FolderAcl{true, {AccessEntry{AccessEntry::Kind::kAllow, false, 0x001F01FF, L"S-1-1-0"}}};
}

}  // namespace tarnwick::testing
