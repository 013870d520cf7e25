/*
 * Reads an installation mark from the registry and completes folder paths.
 */
#include "core/installation.h"

#include "core/number_text.h"

namespace tarnwick {

bool IsInstalled(RegistryReader& reader, const std::wstring& hersteller,
                 const std::wstring& anwendung) {
    reader.RootKey = kHkeyLocalMachine;
    reader.KeyPath = L"Software\\" + hersteller + L"\\" + anwendung;
    reader.Section = L"General";
    reader.ValueName = L"Installed";
    reader.DefaultValue = L"";
    return LeadingNumber(ValueOrThrow(reader.ReadValue())) != 0;
}

std::wstring AsFolder(std::wstring folder) {
    // The empty test comes first because back() on an empty string is undefined; an empty folder
    // becomes "\".
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

}  // namespace tarnwick
