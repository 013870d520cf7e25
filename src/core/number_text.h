// Reads the number at the start of a text, as the installation record's "Installed" value is
// read: blanks, tabs and line feeds are ignored wherever they stand; a decimal number with an
// optional sign, fraction (after a period, whatever the locale) and exponent, or hexadecimal
// digits after "&H", or octal digits after "&O"; reading stops at the first other character;
// a text that yields no number gives 0.
#pragma once

#include <string_view>

namespace tarnwick {

double LeadingNumber(std::wstring_view text);

}  // namespace tarnwick
