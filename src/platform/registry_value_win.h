// Reading a registry value as text, shared by the registry reader and the settings store.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/error.h"

namespace tarnwick {

// The value `name` of the key `subKey` below `parent`, opened with `access` (which may name
// a registry view). Text values come as they are, numbers as their decimal text, any other
// kind as the empty text; nullopt when the key or the value is not there.
Result<std::optional<std::wstring>> ReadTextValue(HKEY parent, const std::wstring& subKey,
                                                  REGSAM access, const std::wstring& name);

}  // namespace tarnwick
