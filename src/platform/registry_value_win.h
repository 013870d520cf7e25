// Reading registry values of any type and size, shared by the registry reader and the
// settings store.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tarnwick {

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A key or value that is not there.
bool IsAbsent(LSTATUS status);

// Reads a value whatever its size; the size may grow between the two calls it needs.
LSTATUS QueryRaw(HKEY key, const std::wstring& name, RawValue& value);

// Text values as they are, numbers as their decimal text, any other kind as the empty text.
std::wstring TextOf(const RawValue& value);

}  // namespace tarnwick
