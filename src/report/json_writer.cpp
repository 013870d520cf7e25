#include "report/json_writer.h"

#include "platform/utf8.h"

namespace tarnwick {
namespace {

// The library writes a backspace and a form feed as \b and \f; status --json has always
// written them as \u0008 and \u000c, and scripts may compare its bytes. Outside a string no
// "\" occurs, and inside one every "\" begins an escape of two characters or of six.
std::string WithNumericEscapes(const std::string& text) {
    std::string written;
    written.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\' || at + 1 == text.size()) {
            written += text[at];
            continue;
        }
        const char escaped = text[++at];
        if (escaped == 'b') {
            written += "\\u0008";
        } else if (escaped == 'f') {
            written += "\\u000c";
        } else {
            written += '\\';
            written += escaped;
        }
    }
    return written;
}

}  // namespace

Json JsonString(std::wstring_view text) {
    return utf8::Encode(utf8::WithoutLoneSurrogates(text)).value_or(std::string());
}

std::string JsonText(const Json& value) {
    return WithNumericEscapes(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace tarnwick
