#include "platform/certificate_table.h"

#include <array>
#include <cstdint>

namespace tarnwick {
namespace {

constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32 = 0x10B;
constexpr std::uint16_t kPe32Plus = 0x20B;
constexpr std::uint32_t kSecurityDirectory = 4;  // IMAGE_DIRECTORY_ENTRY_SECURITY

std::uint16_t U16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t U32(const unsigned char* bytes) {
    return U16(bytes) | static_cast<std::uint32_t>(U16(bytes + 2)) << 16;
}

}  // namespace

CertificateTable FindCertificateTable(const ReadAt& readAt) {
    std::array<unsigned char, 64> dos{};
    if (!readAt(0, dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z') {
        return CertificateTable::kNoImage;
    }
    const std::uint64_t pe = U32(&dos[0x3C]);
    std::array<unsigned char, 26> file{};  // signature, file header, optional header's magic
    if (!readAt(pe, file.data(), file.size()) || U32(&file[0]) != kPeSignature) {
        return CertificateTable::kNoImage;
    }
    const std::uint16_t optionalSize = U16(&file[20]);
    const std::uint16_t magic = U16(&file[24]);
    if (magic != kPe32 && magic != kPe32Plus) return CertificateTable::kNoImage;
    // The count of data directories stands just before them.
    const std::size_t directories = magic == kPe32Plus ? 112 : 96;
    const std::size_t entry = directories + 8 * kSecurityDirectory;
    if (optionalSize < entry + 8) return CertificateTable::kAbsent;
    std::array<unsigned char, 4> count{};
    std::array<unsigned char, 8> security{};
    if (!readAt(pe + 24 + directories - 4, count.data(), count.size()) ||
        !readAt(pe + 24 + entry, security.data(), security.size())) {
        return CertificateTable::kNoImage;
    }
    if (U32(count.data()) <= kSecurityDirectory) return CertificateTable::kAbsent;
    // An offset without a size, or a size without an offset, is a table that the system
    // judges, not an empty entry.
    const bool empty = U32(&security[0]) == 0 && U32(&security[4]) == 0;
    return empty ? CertificateTable::kAbsent : CertificateTable::kPresent;
}

}  // namespace tarnwick
