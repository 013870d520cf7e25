// How Tarnwick writes JSON, for scripts (status --json) and into report folders: through
// nlohmann/json's ordered_json, which keeps fields in the order they were added.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace tarnwick {

using Json = nlohmann::ordered_json;

// A text as a JSON string: UTF-8, with a lone surrogate as U+FFFD, as TextSink writes it.
Json JsonString(std::wstring_view text);

// The compact UTF-8 text of `value`: no blanks, every character beyond ASCII as it is, and
// control characters as \uXXXX, except tab, line feed and carriage return as \t, \n and \r.
std::string JsonText(const Json& value);

}  // namespace tarnwick
