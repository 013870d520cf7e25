// Conversion between the wide text in memory and the 8-bit text of the configuration file.
// The code page is always passed in, so the same file can be read under any of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

constexpr unsigned kCodePageUtf8 = 65001;

// How many bytes the characters of a code page take.
struct CodePageLayout {
    enum class Kind { kSingleByte, kDoubleByte, kUtf8 };
    Kind kind = Kind::kSingleByte;
    std::array<bool, 256> leadByte{};  // kDoubleByte: bytes that start a two-byte character
};

// The layout of a code page; nullopt when this system does not know it.
std::optional<CodePageLayout> LayoutOfCodePage(unsigned codePage);

// Length in bytes of the character that starts at `position` (at least 1). An invalid or
// truncated sequence counts as one byte.
std::size_t CharacterLength(const CodePageLayout& layout, std::string_view bytes,
                            std::size_t position);

// Decodes; an invalid sequence becomes U+FFFD.
std::wstring DecodeText(unsigned codePage, std::string_view bytes);

// Encodes exactly; nullopt when a character has no representation (no best fit, no "?").
std::optional<std::string> EncodeText(unsigned codePage, std::wstring_view text);

// The system's ANSI code page.
unsigned AnsiCodePage();

}  // namespace tarnwick
