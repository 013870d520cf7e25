// UTF-8 rules shared by both platform layers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::utf8 {

// Length of the well-formed sequence at `position`, or 0 when it is not well-formed.
std::size_t SequenceLength(std::string_view bytes, std::size_t position);

// Invalid sequences become U+FFFD, one per byte.
std::wstring Decode(std::string_view bytes);

// nullopt for a lone surrogate.
std::optional<std::string> Encode(std::wstring_view text);

// The text with each lone surrogate replaced by U+FFFD, so that it can always be encoded.
std::wstring WithoutLoneSurrogates(std::wstring_view text);

}  // namespace tarnwick::utf8
