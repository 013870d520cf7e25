// The native build converts Windows-1252 and ISO 8859-1 itself (UTF-8 is portable): enough
// for the unit tests to run the configuration file under a single-byte and a multi-byte code page.
#include <array>

#include "platform/code_page_system.h"

namespace tarnwick {
namespace {

constexpr unsigned kWindows1252 = 1252;
constexpr unsigned kLatin1 = 28591;

// Windows-1252 at 0x80..0x9F; the five bytes Windows leaves undefined map to C1 controls.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t DecodeSingleByte(unsigned codePage, unsigned char byte) {
    if (codePage == kWindows1252 && byte >= 0x80 && byte < 0xA0) {
        return static_cast<wchar_t>(kWindows1252High[byte - 0x80]);
    }
    return static_cast<wchar_t>(byte);
}

}  // namespace

std::optional<CodePageLayout> SystemLayoutOfCodePage(unsigned codePage) {
    if (codePage == kWindows1252 || codePage == kLatin1) return CodePageLayout{};
    return std::nullopt;
}

std::wstring SystemDecodeText(unsigned codePage, std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        text.push_back(DecodeSingleByte(codePage, static_cast<unsigned char>(byte)));
    }
    return text;
}

std::optional<std::string> SystemEncodeText(unsigned codePage, std::wstring_view text) {
    if (codePage != kWindows1252 && codePage != kLatin1) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t character : text) {
        bool found = false;
        for (unsigned byte = 0; byte < 256 && !found; ++byte) {
            if (DecodeSingleByte(codePage, static_cast<unsigned char>(byte)) == character) {
                bytes.push_back(static_cast<char>(byte));
                found = true;
            }
        }
        if (!found) return std::nullopt;
    }
    return bytes;
}

unsigned AnsiCodePage() { return kWindows1252; }

}  // namespace tarnwick
