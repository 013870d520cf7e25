/*
 * Converts through the Win32 code page functions, each conversion in two calls: the first
 * measures, the second fills a buffer of exactly that size. Encoding decodes its own result again
 * to prove that nothing was altered, so it depends on SystemDecodeText.
 */
#include <windows.h>

#include <limits>

#include "platform/code_page_system.h"

namespace tarnwick {
namespace {

// The Win32 calls take lengths as int; a larger size would turn negative or be cut short in the
// cast.
bool FitsInInt(std::size_t size) {
    return size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

}  // namespace

std::optional<CodePageLayout> SystemLayoutOfCodePage(unsigned codePage) {
    CodePageLayout layout;
    CPINFO info{};
    if (!GetCPInfo(codePage, &info)) return std::nullopt;
    if (info.MaxCharSize == 1) return layout;
    // Code pages with longer characters, such as GB18030 with up to four bytes, do not fit a table
    // of lead bytes and count as unknown.
    if (info.MaxCharSize != 2) return std::nullopt;
    layout.kind = CodePageLayout::Kind::kDoubleByte;
    for (unsigned byte = 0; byte < 256; ++byte) {
        layout.leadByte[byte] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(byte)) != FALSE;
    }
    return layout;
}

std::wstring SystemDecodeText(unsigned codePage, std::string_view bytes) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty input is answered here. Input
    // too long for an int also gives an empty text.
    if (bytes.empty() || !FitsInInt(bytes.size())) return {};
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring text(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), length, text.data(), needed);
    return text;
}

std::optional<std::string> SystemEncodeText(unsigned codePage, std::wstring_view text) {
    // Empty text encodes successfully to no bytes; passed on, its length of 0 would fail and look
    // like an unrepresentable character.
    if (text.empty()) return std::string();
    if (!FitsInInt(text.size())) return std::nullopt;
    const int length = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    const int needed = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length,
                                           nullptr, 0, nullptr, &usedDefault);
    // usedDefault is set when a character had to be replaced by the code page's default character,
    // which already rules out an exact encoding.
    if (needed <= 0 || usedDefault) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(), needed,
                        nullptr, &usedDefault);
    // A code page may map a character to bytes that read back as another one; only an exact
    // round trip counts as representable.
    if (usedDefault || SystemDecodeText(codePage, bytes) != text) return std::nullopt;
    return bytes;
}

unsigned AnsiCodePage() { return GetACP(); }

}  // namespace tarnwick
