/*
 * Reads the headers of a PE image through a caller's read function, in two steps. ReadImageHeaders
 * checks the signatures and notes where the optional header lies and which kind it is;
 * ReadDataDirectory takes that result to find one directory entry. A failed read or an unexpected
 * value ends either step with nothing.
 */
#include "platform/pe_headers.h"

#include <array>

namespace tarnwick {
namespace {

constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32 = 0x10B;
constexpr std::uint16_t kPe32Plus = 0x20B;
constexpr std::uint64_t kFileHeaderEnd = 24;  // the signature and the file header
// Where the count of data directories stands in the optional header, and the directories after
// it, in each kind of optional header.
constexpr std::size_t kDirectoriesPe32 = 96;
constexpr std::size_t kDirectoriesPe32Plus = 112;

}  // namespace

std::optional<ImageHeaders> ReadImageHeaders(const ReadAt& readAt) {
    std::array<unsigned char, 64> dos{};
    if (!readAt(0, dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
    // The DOS header keeps the offset of the PE signature at 0x3C. It is held in 64 bits, so
    // adding kFileHeaderEnd cannot wrap.
    const std::uint64_t pe = LittleEndian32(&dos[0x3C]);
    std::array<unsigned char, 26> file{};  // signature, file header, optional header's magic
    if (!readAt(pe, file.data(), file.size()) || LittleEndian32(&file[0]) != kPeSignature) {
        return std::nullopt;
    }
    const std::uint16_t magic = LittleEndian16(&file[24]);
    if (magic != kPe32 && magic != kPe32Plus) return std::nullopt;
    return ImageHeaders{pe + kFileHeaderEnd, LittleEndian16(&file[20]), LittleEndian16(&file[6]),
                        magic == kPe32Plus};
}

std::optional<DataDirectory> ReadDataDirectory(const ReadAt& readAt, const ImageHeaders& headers,
                                               std::uint32_t index) {
    const std::size_t directories = headers.pe32Plus ? kDirectoriesPe32Plus : kDirectoriesPe32;
    // The bytes up to the end of the wanted 8-byte entry: index 4 in a PE32+ image needs 112 + 8 *
    // 5 = 152.
    const std::size_t needed = directories + 8 * (std::size_t{index} + 1);
    std::array<unsigned char, kDirectoriesPe32Plus + 8 * 16> optional{};
    // Both size checks run before the read, which keeps it within the buffer and within the
    // header's declared size.
    if (needed > optional.size() || headers.optionalSize < needed ||
        !readAt(headers.optionalHeader, optional.data(), needed)) {
        return std::nullopt;
    }
    // The count stands in the four bytes before the directories. An index beyond it gives an empty
    // directory, distinct from the nothing returned for unreadable headers.
    if (LittleEndian32(&optional[directories - 4]) <= index) return DataDirectory{};
    return DataDirectory{LittleEndian32(&optional[directories + 8 * index]),
                         LittleEndian32(&optional[directories + 8 * index + 4])};
}

}  // namespace tarnwick
