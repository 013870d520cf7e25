// Splits the program's argument text into arguments.
#pragma once

#include <string>

namespace tarnwick {

class TokenSplitter {
  public:
    // Returns the next argument of `text` and removes it from `text`. Delimiters before it
    // are skipped; an argument that starts with `quote` runs to the next `quote` and is
    // returned without the quotes. The empty text when no argument is left.
    std::wstring NextToken(std::wstring& text, const std::wstring& delimiter,
                           const std::wstring& quote);
};

}  // namespace tarnwick
