/*
 * Converts between UTF-8 bytes and wide text one code point at a time. Decode asks SequenceLength
 * about each position and puts U+FFFD for a byte that starts no valid sequence, so bad input does
 * not stop it. Encode instead gives up with nullopt, and WithoutLoneSurrogates prepares text so
 * that this does not happen. Where wchar_t has two bytes, code points above U+FFFF travel as
 * surrogate pairs; where it is wider, they stay whole.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace tarnwick::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

unsigned char ByteAt(std::string_view bytes, std::size_t position) {
    // char may be signed; without the cast a byte such as 0xE4 could turn negative and fall
    // outside the range checks.
    return static_cast<unsigned char>(bytes[position]);
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void AppendCodePoint(std::wstring& text, char32_t codePoint) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (codePoint >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its upper bits 0x3D give 0xD83D and its lower ten bits
            // 0x200 give 0xDE00.
            codePoint -= 0x10000;
            text.push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
            text.push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
            return;
        }
    }
    text.push_back(static_cast<wchar_t>(codePoint));
}

void AppendBytes(std::string& bytes, char32_t codePoint) {
    auto push = [&bytes](unsigned value) { bytes.push_back(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        push(codePoint);
    } else if (codePoint < 0x800) {
        push(0xC0 | (codePoint >> 6));
        push(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then 6 bits into each
        // following byte.
        push(0xE0 | (codePoint >> 12));
        push(0x80 | ((codePoint >> 6) & 0x3F));
        push(0x80 | (codePoint & 0x3F));
    } else {
        push(0xF0 | (codePoint >> 18));
        push(0x80 | ((codePoint >> 12) & 0x3F));
        push(0x80 | ((codePoint >> 6) & 0x3F));
        push(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

// Gives the length of the valid sequence at `position`, or 0 if there is none. The position must
// lie inside `bytes`, as the lead byte is read unchecked.
std::size_t SequenceLength(std::string_view bytes, std::size_t position) {
    const unsigned char lead = ByteAt(bytes, position);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte's range depends on the lead byte; later ones just have to be
    // continuation bytes.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        // 0x80 to 0xBF cannot lead, 0xC0 and 0xC1 would be overlong, and 0xF5 upwards would pass
        // U+10FFFF.
        return 0;
    }
    if (position + length > bytes.size()) return 0;
    const unsigned char second = ByteAt(bytes, position + 1);
    if (second < low || second > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(ByteAt(bytes, position + i))) return 0;
    }
    return length;
}

std::wstring Decode(std::string_view bytes) {
    std::wstring text;
    // Enough for any input, since no sequence yields more units than it has bytes.
    text.reserve(bytes.size());
    std::size_t position = 0;
    while (position < bytes.size()) {
        const std::size_t length = SequenceLength(bytes, position);
        if (length == 0) {
            AppendCodePoint(text, kReplacement);
            // Moving on by a single byte keeps valid text after a broken sequence: E2 41 gives
            // U+FFFD and then "A".
            ++position;
            continue;
        }
        char32_t codePoint = ByteAt(bytes, position);
        // Strips the length marker from the lead byte: for length 3 the mask is 0x0F, so 0xE2
        // leaves 0x02.
        if (length > 1) codePoint &= (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            codePoint = (codePoint << 6) | (ByteAt(bytes, position + i) & 0x3F);
        }
        AppendCodePoint(text, codePoint);
        position += length;
    }
    return text;
}

std::optional<std::string> Encode(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
                const char32_t next = static_cast<char32_t>(text[i + 1]);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    // Undoes the split into a pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    AppendBytes(bytes, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++i;
                    continue;
                }
            }
        }
        // Valid pairs were consumed above, so a surrogate that gets here has no partner.
        if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0x10FFFF) return std::nullopt;
        AppendBytes(bytes, unit);
    }
    return bytes;
}

std::wstring WithoutLoneSurrogates(std::wstring_view text) {
    std::wstring clean(text);
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const char32_t unit = static_cast<char32_t>(clean[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            const bool pairs = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < clean.size() &&
                               clean[i + 1] >= 0xDC00 && clean[i + 1] <= 0xDFFF;
            if (pairs) {
                // Steps over the low half, which the next round would otherwise take for a lone
                // surrogate and replace.
                ++i;
                continue;
            }
        }
        // One unit replaces one unit, so the text keeps its length.
        if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0x10FFFF)
            clean[i] = static_cast<wchar_t>(kReplacement);
    }
    return clean;
}

}  // namespace tarnwick::utf8
