// The headers at the start of a PE image, read as far as a reader of one of its data
// directories needs them (the certificate table, the resources), through a reader of the
// caller's: never the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tarnwick {

// Reads exactly `size` bytes at `offset` into `buffer`; false when it cannot.
using ReadAt = std::function<bool(std::uint64_t offset, void* buffer, std::size_t size)>;

// Little-endian numbers, as PE images store them.
inline std::uint16_t LittleEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}
inline std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return LittleEndian16(bytes) | static_cast<std::uint32_t>(LittleEndian16(bytes + 2)) << 16;
}

struct ImageHeaders {
    std::uint64_t optionalHeader = 0;  // the optional header's file offset
    std::uint16_t optionalSize = 0;
    std::uint16_t sectionCount = 0;
    bool pe32Plus = false;

    // Where the section headers start, right after the optional header.
    std::uint64_t SectionTable() const { return optionalHeader + optionalSize; }
};

// An image's data directory entry: an address (a file offset for the certificate table)
// and a size; both zero for a directory the image does not list.
struct DataDirectory {
    std::uint32_t address = 0;
    std::uint32_t size = 0;
};

// The headers of an image: nothing without the "MZ" and "PE" signatures, with an unknown
// optional header, or for a file too short to hold them.
std::optional<ImageHeaders> ReadImageHeaders(const ReadAt& readAt);

// The data directory `index` (4 the certificate table, 2 the resources); nothing where the
// optional header is too short to hold it or cannot be read.
std::optional<DataDirectory> ReadDataDirectory(const ReadAt& readAt, const ImageHeaders& headers,
                                               std::uint32_t index);

}  // namespace tarnwick
