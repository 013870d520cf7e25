// The installation record check that every entry point runs before it touches anything.
#pragma once

#include <string>

#include "platform/registry_reader.h"

namespace tarnwick {

// Reads "Installed" from HKEY_LOCAL_MACHINE\Software\<maker>\<application>\General with
// `reader`; true when it holds a number other than 0. A failing reader leaves as
// UnexpectedError.
bool IsInstalled(RegistryReader& reader, const std::wstring& hersteller,
                 const std::wstring& anwendung);

// A folder as the program holds it: with one "\" appended unless it ends in one.
std::wstring AsFolder(std::wstring folder);

}  // namespace tarnwick
