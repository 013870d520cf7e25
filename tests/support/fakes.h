// In-memory stand-ins for the registry, the settings store and the screen, recording what
// the code under test asked of them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/view.h"
#include "platform/drive_lookup.h"
#include "platform/registry_reader.h"
#include "platform/settings_store.h"

namespace tarnwick::testing {

// What the components were asked, in order, as readable lines.
using CallLog = std::vector<std::wstring>;

// Answers a read with the value given at construction. Only a reference to the log is kept, so the
// log must outlive the reader.
class FakeRegistryReader final : public RegistryReader {
  public:
    FakeRegistryReader(CallLog& log, std::optional<std::wstring> stored)
        : log_(log), stored_(std::move(stored)) {}

    Result<std::wstring> ReadValue() override {
        // Logged before the answer is chosen, so a read that finds nothing stored leaves its line
        // too.
        log_.push_back(L"ReadValue " + std::to_wstring(RootKey) + L" " + KeyPath + L" " + Section +
                       L" " + ValueName);
        // Without a stored value the read still succeeds and gives DefaultValue; a stored empty
        // string is returned as it is.
        return stored_.value_or(DefaultValue);
    }

  private:
    CallLog& log_;
    std::optional<std::wstring> stored_;
};

// Keeps the settings in a map that a test can fill beforehand and inspect afterwards. Attach is
// only logged: IsAttached follows the attachable flag alone, whether or not Attach was called.
class FakeSettingsStore final : public SettingsStore {
  public:
    explicit FakeSettingsStore(CallLog& log) : log_(log) {}

    void Attach(const std::wstring& hersteller, const std::wstring& anwendung) override {
        log_.push_back(L"Attach " + hersteller + L" " + anwendung);
    }
    bool IsAttached() const override { return attachable; }
    Result<std::wstring> ReadSetting(const std::wstring& section,
                                     const std::wstring& key) override {
        log_.push_back(L"ReadSetting " + section + L" " + key);
        // Using find leaves the map unchanged, so values never gains keys that were merely read.
        const auto value = values.find(section + L"\\" + key);
        // A missing key is a successful read of an empty string, so the caller cannot tell it from
        // a setting stored empty.
        return value == values.end() ? std::wstring() : value->second;
    }
    Status WriteSetting(const std::wstring& section, const std::wstring& key,
                        const std::wstring& value) override {
        log_.push_back(L"WriteSetting " + section + L" " + key + L" " + value);
        // Counting before comparing makes the first write number 1, so 0 never matches. With
        // failWriteNumber 2, write 1 is stored, write 2 is refused and leaves the old value, and
        // write 3 is stored again. The refused write still counts and is still logged.
        if (++writes == failWriteNumber) return SystemError(win32_error::kAccessDenied);
        values[section + L"\\" + key] = value;
        return std::nullopt;
    }

    bool attachable = true;
    std::map<std::wstring, std::wstring> values;  // "section\key" -> value
    int writes = 0;
    int failWriteNumber = 0;  // the write (from 1) that fails; 0: none

  private:
    CallLog& log_;
};

// Hands out a store that someone else owns, so that it outlives the code under test.
class BorrowedSettingsStore : public SettingsStore {
  public:
    // Keeps a reference only: destroying this wrapper leaves the owner's store intact, and that
    // store must live at least as long as the wrapper.
    explicit BorrowedSettingsStore(SettingsStore& owner) : owner_(owner) {}
    void Attach(const std::wstring& hersteller, const std::wstring& anwendung) override {
        owner_.Attach(hersteller, anwendung);
    }
    bool IsAttached() const override { return owner_.IsAttached(); }
    Result<std::wstring> ReadSetting(const std::wstring& section,
                                     const std::wstring& key) override {
        return owner_.ReadSetting(section, key);
    }
    Status WriteSetting(const std::wstring& section, const std::wstring& key,
                        const std::wstring& value) override {
        return owner_.WriteSetting(section, key, value);
    }

  private:
    SettingsStore& owner_;
};

struct ShownMessage {
    std::wstring text;
    MessageIcon icon;
    std::wstring title;
};

// FakeView fills this by position, in another order than ShowProgress takes its arguments. Both
// texts are strings, so swapping them here would still compile.
struct ShownProgress {
    int percent;
    std::wstring text;
    bool cancellable;
    std::wstring headline;
};

// Drives by the start of their folders' paths ("Y:\\"), and the folder that each network
// drive's start stands for on its server.
class FakeDriveLookup final : public DriveLookup {
  public:
    // Tries the starts in the map's sorted order and takes the first that fits, so a shorter start
    // such as "Y:\" wins over "Y:\a\". The comparison is case-sensitive.
    DriveKind KindOf(const std::wstring& folder) override {
        for (const auto& [start, kind] : kinds) {
            if (folder.rfind(start, 0) == 0) return kind;
        }
        return DriveKind::kOther;
    }
    std::optional<std::wstring> UniversalName(const std::wstring& folder) override {
        for (const auto& [start, share] : shares) {
            // Replaces the start and keeps the rest: with "Y:\" mapped to "\\srv\daten\", the
            // folder "Y:\a" becomes "\\srv\daten\a". Start and share must therefore both end in a
            // backslash, or neither.
            if (folder.rfind(start, 0) == 0) return share + folder.substr(start.size());
        }
        return std::nullopt;
    }

    std::map<std::wstring, DriveKind> kinds;
    std::map<std::wstring, std::wstring> shares;
};

// Holds what the window would show in public fields, which a test sets as the user's input and
// reads as the result.
class FakeView final : public View {
  public:
    std::wstring FolderText() override { return folder; }
    void SetFolderText(const std::wstring& text) override { folder = text; }
    void FocusFolderField() override { folderFocused = true; }
    // Asking for a caption that was never set adds an empty one to info.
    std::wstring InfoCaption(int index) override { return info[index]; }
    void SetInfoCaption(int index, const std::wstring& caption) override { info[index] = caption; }
    void EnableButton(Button button, bool isEnabled) override { enabled[button] = isEnabled; }
    void ShowMessage(const std::wstring& text, MessageIcon icon,
                     const std::wstring& title) override {
        messages.push_back({text, icon, title});
        // The message is recorded first, so whileModal already finds it in messages.
        RunWhileModal();
    }
    Result<std::wstring> PickFolder(const std::wstring& title,
                                    const std::wstring& startFolder) override {
        pickerTitles.push_back(title);
        pickerStarts.push_back(startFolder);
        RunWhileModal();
        // Read only after whileModal has run, so that callback can still choose the answer.
        return pickerAnswer;
    }
    void CloseWindow() override { closed = true; }
    void SetBusy(bool isBusy) override { busy = isBusy; }
    void ShowFolderProblem(const std::wstring& reason) override { folderProblem = reason; }
    void ShowProgress(const std::wstring& headline, int percent, const std::wstring& text,
                      bool cancellable) override {
        progress.push_back({percent, text, cancellable, headline});
    }
    // Stays true once set, even if progress is shown again later.
    void HideProgress() override { progressHidden = true; }

    std::wstring folder;
    std::map<int, std::wstring> info;
    std::map<Button, bool> enabled;
    std::vector<ShownMessage> messages;
    std::vector<std::wstring> pickerTitles;
    std::vector<std::wstring> pickerStarts;
    std::wstring folderProblem;
    Result<std::wstring> pickerAnswer = std::wstring();
    bool folderFocused = false;
    bool closed = false;
    bool busy = false;
    std::vector<ShownProgress> progress;  // as shown, in order
    bool progressHidden = false;
    // Runs while a message box or the picker is open, as the timer's ticks and the user's
    // keys do; not again for a box that it opened itself.
    std::function<void()> whileModal;

  private:
    void RunWhileModal() {
        // A box opened from within whileModal is still recorded but returns at once; without the
        // inModal_ check the callback would call itself without end.
        if (!whileModal || inModal_) return;
        inModal_ = true;
        whileModal();
        inModal_ = false;
    }

    bool inModal_ = false;
};

}  // namespace tarnwick::testing
