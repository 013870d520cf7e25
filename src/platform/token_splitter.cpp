/*
 * Takes one token per call off the front of a text that the caller passes in again each time. An
 * empty result does not by itself mean the end, since an empty pair of quotes gives one too.
 */
#include "platform/token_splitter.h"

namespace tarnwick {

std::wstring TokenSplitter::NextToken(std::wstring& text, const std::wstring& delimiter,
                                      const std::wstring& quote) {
    std::size_t start = 0;
    // An empty delimiter matches everywhere without advancing start, so this loop would never end.
    if (!delimiter.empty()) {
        while (text.compare(start, delimiter.size(), delimiter) == 0) start += delimiter.size();
    }
    if (start >= text.size()) {
        text.clear();
        return {};
    }
    std::wstring token;
    std::size_t rest = 0;
    if (!quote.empty() && text.compare(start, quote.size(), quote) == 0) {
        const std::size_t open = start + quote.size();
        const std::size_t close = text.find(quote, open);
        if (close == std::wstring::npos) {
            // Without a closing quote the token is everything that is left.
            token = text.substr(open);
            rest = text.size();
        } else {
            token = text.substr(open, close - open);
            rest = close + quote.size();
        }
    } else {
        // A quote inside an unquoted token is an ordinary character: with a blank as delimiter,
        // a"b c" yields a"b first.
        const std::size_t end =
            delimiter.empty() ? std::wstring::npos : text.find(delimiter, start);
        token = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // The delimiter stays in the text, and the next call skips it.
        rest = end == std::wstring::npos ? text.size() : end;
    }
    text.erase(0, rest);
    return token;
}

}  // namespace tarnwick
