/*
 * Turns loosely written text into a double without reporting errors: blanks are removed first,
 * then the prefix picks hexadecimal, octal or decimal reading, and what follows the number is left
 * off.
 */
#include "core/number_text.h"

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

// Each digit moves the value up one place: for "&H1FG" from position 2, 1 becomes 1 * 16 + 15 =
// 31, and G ends the reading.
double ReadRadix(const std::wstring& text, std::size_t position, int radix) {
    double value = 0;
    for (; position < text.size(); ++position) {
        const int digit = DigitValue(text[position]);
        if (digit < 0 || digit >= radix) break;
        value = value * radix + digit;
    }
    return value;
}

double ReadDecimal(const std::wstring& text) {
    std::size_t position = 0;
    // Past the end this gives a null character, which matches no digit, sign or period, so the
    // readers need no bounds check.
    auto at = [&text](std::size_t index) { return index < text.size() ? text[index] : L'\0'; };
    // Reads the decimal digits from `position` on, handing each to `take`; returns how many.
    auto digits = [&](auto take) {
        std::size_t count = 0;
        for (; at(position) >= L'0' && at(position) <= L'9'; ++position, ++count) {
            take(at(position) - L'0');
        }
        return count;
    };
    auto sign = [&] {
        if (at(position) != L'+' && at(position) != L'-') return 1.0;
        return at(position++) == L'-' ? -1.0 : 1.0;
    };

    const double mantissaSign = sign();
    double value = 0;
    std::size_t count = digits([&](int digit) { value = value * 10 + digit; });
    if (at(position) == L'.') {
        ++position;
        double scale = 0.1;
        count += digits([&](int digit) {
            value += scale * digit;
            scale /= 10;
        });
    }
    // "-", "." and "e5" have no mantissa digits and end here as 0.
    if (count == 0) return 0;
    if (at(position) == L'e' || at(position) == L'E') {
        ++position;
        const double exponentSign = sign();
        double exponent = 0;
        // "2e" has no exponent digits and stays 2; "-1.5e2" becomes 1.5 * 100, and the sign is
        // applied last, giving -150.
        if (digits([&](int digit) { exponent = exponent * 10 + digit; }) > 0) {
            value *= std::pow(10.0, exponentSign * exponent);
        }
    }
    return mantissaSign * value;
}

}  // namespace

double LeadingNumber(std::wstring_view text) {
    std::wstring compact;
    // "1 2" becomes "12" and reads as twelve.
    for (const wchar_t character : text) {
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
