// The managed application's settings: text values in the registry under
// HKEY_CURRENT_USER\Software\<maker>\<application>\<section>.
#pragma once

#include <memory>
#include <string>

#include "platform/error.h"

namespace tarnwick {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // Binds the store to the application's settings, creating its key when missing.
    virtual void Attach(const std::wstring& hersteller, const std::wstring& anwendung) = 0;
    virtual bool IsAttached() const = 0;
    // A value never written reads as the empty text.
    virtual Result<std::wstring> ReadSetting(const std::wstring& section,
                                             const std::wstring& key) = 0;
    virtual Status WriteSetting(const std::wstring& section, const std::wstring& key,
                                const std::wstring& value) = 0;
};

std::unique_ptr<SettingsStore> CreateRegistrySettingsStore();

}  // namespace tarnwick
