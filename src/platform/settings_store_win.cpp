// The settings store keeps its values where the managed application's updater reads them.
#include <windows.h>

#include "platform/registry_value_win.h"
#include "platform/settings_store.h"
#include "platform/unique_handle_win.h"

namespace tarnwick {
namespace {

// Keeps the application's key open between calls, while a section's key is opened for one read or
// write and closed again. Attach comes first, and since it returns no error, IsAttached tells
// whether it worked.
class RegistrySettingsStore final : public SettingsStore {
  public:
    void Attach(const std::wstring& hersteller, const std::wstring& anwendung) override {
        const std::wstring path = L"Software\\" + hersteller + L"\\" + anwendung;
        const LSTATUS status =
            RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_READ | KEY_WRITE, nullptr, application_.put(), nullptr);
        if (status != ERROR_SUCCESS) application_.reset();
    }

    bool IsAttached() const override { return static_cast<bool>(application_); }

    Result<std::wstring> ReadSetting(const std::wstring& section,
                                     const std::wstring& key) override {
        // The section is opened relative to application_. A missing section or value arrives as
        // nullopt, not as an error, and becomes the empty text below.
        auto text = ReadTextValue(application_.get(), section, KEY_QUERY_VALUE, key);
        if (!text.ok()) return text.error();
        return text.value().value_or(std::wstring());
    }

    Status WriteSetting(const std::wstring& section, const std::wstring& key,
                        const std::wstring& value) override {
        UniqueKey sectionKey;
        // Creates the section on its first write, so no separate setup is needed.
        LSTATUS status = RegCreateKeyExW(application_.get(), section.c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                         sectionKey.put(), nullptr);
        if (status != ERROR_SUCCESS) return SystemError(static_cast<std::uint32_t>(status));
        // REG_SZ data is measured in bytes and includes the terminator: "abc" takes (3 + 1) * 2 =
        // 8.
        const DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        status = RegSetValueExW(sectionKey.get(), key.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value.c_str()), size);
        if (status != ERROR_SUCCESS) return SystemError(static_cast<std::uint32_t>(status));
        // An empty Status means success.
        return std::nullopt;
    }

  private:
    UniqueKey application_;
};

}  // namespace

std::unique_ptr<SettingsStore> CreateRegistrySettingsStore() {
    return std::make_unique<RegistrySettingsStore>();
}

}  // namespace tarnwick
