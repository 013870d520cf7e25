/*
 * Checks the conversion between wide text and the bytes of a code page, and the measuring of
 * single characters in such bytes. Encoding is strict: text the code page cannot hold exactly
 * gives no bytes. Decoding is lenient and puts U+FFFD where bytes are invalid. Where encoding
 * succeeds, decoding must give the text back.
 */
#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace tarnwick {
namespace {

constexpr unsigned kWindows1252 = 1252;

struct EncodeCase {
    unsigned codePage;
    std::wstring text;
    std::optional<std::string> bytes;
};

class EncodeTextTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTextTest, EncodesExactlyOrNotAtAll) {
    EXPECT_EQ(EncodeText(GetParam().codePage, GetParam().text), GetParam().bytes);
    if (GetParam().bytes) {
        EXPECT_EQ(DecodeText(GetParam().codePage, *GetParam().bytes), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EncodeTextTest,
    ::testing::Values(EncodeCase{kWindows1252, L"\\\\srv\\Updates\\", "\\\\srv\\Updates\\"},
                      EncodeCase{kWindows1252, L"Grüße €",
                                 "Gr\xFC\xDF"
                                 "e \x80"},
                      EncodeCase{kWindows1252, L"\u0142", std::nullopt},  // no best fit to "l"
                      EncodeCase{kWindows1252, L"\u4E2D", std::nullopt},  // no "?" either
                      EncodeCase{kCodePageUtf8, L"Grüße \u4E2D",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE4\xB8\xAD"},
                      EncodeCase{kCodePageUtf8, std::wstring(1, static_cast<wchar_t>(0xD800)),
                                 std::nullopt},
                      EncodeCase{kCodePageUtf8, L"", ""}));

TEST(DecodeTextTest, InvalidUtf8BecomesReplacementCharacters) {
    // 0xC3 needs a continuation byte and "(" is none, so only 0xC3 is replaced and "(" stays.
    EXPECT_EQ(DecodeText(kCodePageUtf8, "a\xC3(\xFF"), L"a\uFFFD(\uFFFD");
    EXPECT_EQ(DecodeText(kCodePageUtf8, "\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD") << "no surrogates";
    EXPECT_EQ(DecodeText(kCodePageUtf8, "\xC0\xAF"), L"\uFFFD\uFFFD") << "no overlong forms";
}

TEST(CharacterLengthTest, FollowsTheCodePage) {
    const auto utf8 = LayoutOfCodePage(kCodePageUtf8);
    const auto latin = LayoutOfCodePage(kWindows1252);
    ASSERT_TRUE(utf8 && latin);
    // Offset 0 starts a character of three bytes, 3 is "a", and 4 is a lead byte with nothing
    // after it. The single-byte code page counts 1 even at offset 0.
    const std::string text =
        "\xE4\xB8\xAD"
        "a\xC3";
    EXPECT_EQ(CharacterLength(*utf8, text, 0), 3u);
    EXPECT_EQ(CharacterLength(*utf8, text, 3), 1u);
    EXPECT_EQ(CharacterLength(*utf8, text, 4), 1u) << "truncated sequence";
    EXPECT_EQ(CharacterLength(*latin, text, 0), 1u);
#ifdef _WIN32
    const auto shiftJis = LayoutOfCodePage(932);
    ASSERT_TRUE(shiftJis);
    EXPECT_EQ(shiftJis->kind, CodePageLayout::Kind::kDoubleByte);
    EXPECT_EQ(CharacterLength(*shiftJis, "\x82\xA0x", 0), 2u);
    EXPECT_EQ(CharacterLength(*shiftJis, "\x82", 0), 1u) << "lead byte at the end";
#endif
}

}  // namespace
}  // namespace tarnwick
