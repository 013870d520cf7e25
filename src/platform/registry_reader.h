// Reads one value of the Windows registry as text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/error.h"

namespace tarnwick {

constexpr std::uint32_t kHkeyLocalMachine = 0x80000002;

class RegistryReader {
  public:
    virtual ~RegistryReader() = default;

    std::uint32_t RootKey = 0;
    std::wstring KeyPath;
    std::wstring Section;
    std::wstring ValueName;
    std::wstring DefaultValue;

    // The value as text, or DefaultValue where key or value is absent. Text values are read
    // as they are and numbers as their decimal text; any other kind reads as the empty text.
    virtual Result<std::wstring> ReadValue() = 0;
};

std::unique_ptr<RegistryReader> CreateSystemRegistryReader();

}  // namespace tarnwick
