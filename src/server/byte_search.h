// Searching bytes eight at a time, for line ends and URLs in configuration files. The C
// library's byte search is a plain loop on some systems (Wine's).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarnwick {

// The position of the first `wanted` at or after `from` in `bytes`, or npos.
inline std::size_t FindByte(std::string_view bytes, char wanted, std::size_t from = 0) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(wanted);
    std::size_t at = from;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        const std::uint64_t diff = word ^ pattern;
        // Some byte of `diff` is zero exactly when the word holds `wanted`.
        if (((diff - kOnes) & ~diff & kHighs) != 0) break;
    }
    for (; at < bytes.size(); ++at) {
        if (bytes[at] == wanted) return at;
    }
    return std::string_view::npos;
}

// The position of the first occurrence of `needle` (not empty) at or after `from`, or npos.
inline std::size_t FindBytes(std::string_view bytes, std::string_view needle,
                             std::size_t from = 0) {
    for (std::size_t at = FindByte(bytes, needle.front(), from); at != std::string_view::npos;
         at = FindByte(bytes, needle.front(), at + 1)) {
        if (bytes.size() - at < needle.size()) return std::string_view::npos;
        if (bytes.compare(at, needle.size(), needle) == 0) return at;
    }
    return std::string_view::npos;
}

}  // namespace tarnwick
