/*
 * Sends UTF-8 to the portable utf8 functions and every other code page to the system's converters,
 * so UTF-8 behaves alike on each platform. CharacterLength needs no converter: it works from a
 * layout obtained once through LayoutOfCodePage.
 */
#include "platform/code_page.h"

#include "platform/code_page_system.h"
#include "platform/utf8.h"

namespace tarnwick {

std::optional<CodePageLayout> LayoutOfCodePage(unsigned codePage) {
    if (codePage != kCodePageUtf8) return SystemLayoutOfCodePage(codePage);
    CodePageLayout layout;
    layout.kind = CodePageLayout::Kind::kUtf8;
    return layout;
}

std::wstring DecodeText(unsigned codePage, std::string_view bytes) {
    if (codePage == kCodePageUtf8) return utf8::Decode(bytes);
    return SystemDecodeText(codePage, bytes);
}

std::optional<std::string> EncodeText(unsigned codePage, std::wstring_view text) {
    if (codePage == kCodePageUtf8) return utf8::Encode(text);
    return SystemEncodeText(codePage, text);
}

// `position` must lie inside `bytes`, as it is not checked here.
std::size_t CharacterLength(const CodePageLayout& layout, std::string_view bytes,
                            std::size_t position) {
    switch (layout.kind) {
        case CodePageLayout::Kind::kSingleByte:
            return 1;
        case CodePageLayout::Kind::kDoubleByte: {
            const bool lead = layout.leadByte[static_cast<unsigned char>(bytes[position])];
            // A lead byte that ends the text has no partner and counts as one: with 5 bytes, a
            // lead at position 4 gives 1, at position 3 it gives 2.
            return lead && position + 1 < bytes.size() ? 2 : 1;
        }
        case CodePageLayout::Kind::kUtf8: {
            const std::size_t length = utf8::SequenceLength(bytes, position);
            // A length of 0 would keep a caller that steps by it on the same byte forever.
            return length == 0 ? 1 : length;
        }
    }
    return 1;
}

}  // namespace tarnwick
