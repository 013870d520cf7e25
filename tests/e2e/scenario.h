// One end-to-end scenario: a program folder holding its own copy of Tarnwick.exe with the
// updater configuration file and installer beside it, a target folder, and registry keys
// of a maker of its own. All of it is removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "e2e/tarnwick_process.h"
#include "platform/unique_handle_win.h"
#include "support/temp_folder.h"

namespace tarnwick::e2e {

inline constexpr wchar_t kApplication[] = L"Demo App";
inline constexpr wchar_t kDefaultUrl[] = L"http://updates.example.invalid/demo/";
inline constexpr wchar_t kConfigName[] = L"DemoUpdate.ini";
inline constexpr wchar_t kInstallerName[] = L"DemoSetup.exe";
inline constexpr char kConfigWithEntry[] =
    "[Update]\r\nURL=http://updates.example.invalid/demo/\r\nServerFileName=\"DemoSetup.exe\"\r\n";
inline constexpr char kConfigWithoutEntry[] =
    "[Update]\r\nURL=http://updates.example.invalid/demo/\r\n";
inline constexpr char kInstallerBytes[] = "MZ demo installer \x01\x02\xFF";

inline constexpr wchar_t kDefaultTitle[] = L"Updates konfigurieren";
inline constexpr wchar_t kNoInstallerReason[] =
    L"Die Konfigurationsdatei nennt keine Installationsdatei (kein Eintrag ServerFileName)";
inline constexpr DWORD kNoInstallerCode = 0x20000006;

// The driver's own folder, where Tarnwick.exe and TarnwickCmd.exe were built beside it.
std::wstring DriverFolder();

// The reason a failure message names: the system's description of `code`, or Tarnwick's own
// text for a configuration file that names no installer.
std::wstring Reason(DWORD code);
inline constexpr wchar_t kWindowCaption[] = L"Updates  konfigurieren";

class Scenario : public ::testing::Test {
  protected:
    Scenario();
    ~Scenario() override;

    // Removes every registry key of the scenario's maker.
    void RemoveRegistryKeys();

    // Records the installation in HKLM; `view` KEY_WOW64_32KEY for a 32-bit installation.
    void Install(const std::wstring& value, REGSAM view = KEY_WOW64_64KEY);
    void InstallNumber(DWORD value);
    // Stores "Installed" with any type and data.
    void StoreInstalled(DWORD type, const void* data, DWORD size, REGSAM view = KEY_WOW64_64KEY);
    void StoreSetting(const std::wstring& name, const std::wstring& value);
    // Lets the settings be read but no value be written, as a restrictive policy would.
    void LockSettings();
    // nullopt when the value does not exist.
    std::optional<std::wstring> Setting(const std::wstring& name) const;

    // The four arguments, maker and application quoted as a script would.
    std::wstring Arguments() const;
    std::unique_ptr<TarnwickProcess> Start(const std::wstring& arguments);
    // Installs, writes the configuration file and installer, starts and waits for the window.
    std::unique_ptr<TarnwickProcess> StartWindow(const std::string& config = kConfigWithEntry);

    // The target folder's path as typed by a person: without its final "\".
    std::wstring TypedTarget() const;

    testing::TempFolder program_;
    testing::TempFolder target_;
    std::wstring maker_;

  private:
    // The application's key below HKLM (its installation record) and HKCU (its settings).
    std::wstring ApplicationKeyPath() const;
    std::wstring SettingsKeyPath() const;
};

}  // namespace tarnwick::e2e
