/*
 * Reads the number at the start of a text as a double. Blanks, tabs and line feeds are first
 * removed from the whole text; then the prefix &H or &O picks the hexadecimal or octal reader, and
 * other text goes to the decimal one. Reading stops at the first character that does not fit, so
 * what follows is ignored, and a text without a leading number gives 0.
 */
#include "app/number_text.h"

#include <cmath>
#include <string>

namespace tarnwick {
namespace {

bool IsIgnored(wchar_t character) {
    return character == L' ' || character == L'\t' || character == L'\n';
}

int DigitValue(wchar_t character) {
    if (character >= L'0' && character <= L'9') return character - L'0';
    if (character >= L'a' && character <= L'f') return character - L'a' + 10;
    if (character >= L'A' && character <= L'F') return character - L'A' + 10;
    return -1;
}

double ReadRadix(const std::wstring& text, std::size_t position, int radix) {
    double value = 0;
    for (; position < text.size(); ++position) {
        const int digit = DigitValue(text[position]);
        // The digit is checked against the radix too: "&O18" gives 1, as 8 is no octal digit.
        if (digit < 0 || digit >= radix) break;
        value = value * radix + digit;
    }
    return value;
}

double ReadDecimal(const std::wstring& text) {
    std::size_t position = 0;
    // Past the end this gives a null character, which is no digit, sign or point, so the loops end
    // without bounds checks of their own.
    auto at = [&text](std::size_t index) { return index < text.size() ? text[index] : L'\0'; };
    double sign = 1;
    if (at(position) == L'+' || at(position) == L'-') {
        if (at(position) == L'-') sign = -1;
        ++position;
    }
    double value = 0;
    bool anyDigit = false;
    for (; DigitValue(at(position)) >= 0 && DigitValue(at(position)) < 10; ++position) {
        value = value * 10 + DigitValue(at(position));
        anyDigit = true;
    }
    if (at(position) == L'.') {
        double scale = 0.1;
        for (++position; DigitValue(at(position)) >= 0 && DigitValue(at(position)) < 10;
             ++position) {
            value += scale * DigitValue(at(position));
            scale /= 10;
            anyDigit = true;
        }
    }
    if (!anyDigit) return 0;
    // An exponent counts only with a digit of its own: "1.5e3" gives 1500, but "2e" and "2e+" stay
    // 2.
    if (at(position) == L'e' || at(position) == L'E') {
        std::size_t exponentAt = position + 1;
        double exponentSign = 1;
        if (at(exponentAt) == L'+' || at(exponentAt) == L'-') {
            if (at(exponentAt) == L'-') exponentSign = -1;
            ++exponentAt;
        }
        double exponent = 0;
        bool anyExponentDigit = false;
        for (; DigitValue(at(exponentAt)) >= 0 && DigitValue(at(exponentAt)) < 10; ++exponentAt) {
            exponent = exponent * 10 + DigitValue(at(exponentAt));
            anyExponentDigit = true;
        }
        if (anyExponentDigit) value *= std::pow(10.0, exponentSign * exponent);
    }
    return sign * value;
}

}  // namespace

double LeadingNumber(std::wstring_view text) {
    std::wstring compact;
    for (const wchar_t character : text) {
        // Blanks inside a number vanish as well: "1 234" reads as 1234.
        if (!IsIgnored(character)) compact.push_back(character);
    }
    if (compact.size() >= 2 && compact[0] == L'&') {
        if (compact[1] == L'H' || compact[1] == L'h') return ReadRadix(compact, 2, 16);
        if (compact[1] == L'O' || compact[1] == L'o') return ReadRadix(compact, 2, 8);
        return 0;
    }
    return ReadDecimal(compact);
}

}  // namespace tarnwick
