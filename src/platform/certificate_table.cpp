#include "platform/certificate_table.h"

#include <array>

#include "platform/installer_examiner.h"

namespace tarnwick {
namespace {

constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32 = 0x10B;
constexpr std::uint16_t kPe32Plus = 0x20B;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint32_t kEntryHeaderSize = 8;  // WIN_CERTIFICATE up to bCertificate
// More entries than any signer writes: a table of tiny entries is no signature.
constexpr int kMostEntries = 16;

std::uint16_t U16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t U32(const unsigned char* bytes) {
    return U16(bytes) | static_cast<std::uint32_t>(U16(bytes + 2)) << 16;
}

// The entries (WIN_CERTIFICATE, each padded to eight bytes) fill the table exactly.
bool EntriesFill(const ReadAt& readAt, std::uint64_t start, std::uint64_t size) {
    std::uint64_t at = 0;
    for (int entry = 0; entry < kMostEntries && at < size; ++entry) {
        std::array<unsigned char, kEntryHeaderSize> header{};
        if (size - at < kEntryHeaderSize || !readAt(start + at, header.data(), header.size())) {
            return false;
        }
        const std::uint64_t length = U32(&header[0]);
        if (length <= kEntryHeaderSize || length > size - at) return false;
        at += (length + 7) / 8 * 8;
    }
    return at == size;
}

}  // namespace

CertificateTable FindCertificateTable(const ReadAt& readAt, std::uint64_t fileSize) {
    std::array<unsigned char, 64> dos{};
    if (fileSize < dos.size() || !readAt(0, dos.data(), dos.size()) || dos[0] != 'M' ||
        dos[1] != 'Z') {
        return CertificateTable::kNotAnImage;
    }
    const std::uint64_t pe = U32(&dos[0x3C]);
    std::array<unsigned char, 26> file{};  // signature, file header, optional header's magic
    if (pe + file.size() > fileSize || !readAt(pe, file.data(), file.size()) ||
        U32(&file[0]) != kPeSignature) {
        return CertificateTable::kNotAnImage;
    }
    const std::uint16_t optionalSize = U16(&file[20]);
    const std::uint16_t magic = U16(&file[24]);
    if (magic != kPe32 && magic != kPe32Plus) return CertificateTable::kNotAnImage;
    // The count of data directories and the directories, as far as the security directory.
    const std::size_t directories = magic == kPe32Plus ? 112 : 96;
    const std::size_t needed = directories + 8 * (kSecurityDirectory + 1);
    std::array<unsigned char, 112 + 8 * (kSecurityDirectory + 1)> optional{};
    if (optionalSize < needed || pe + 24 + needed > fileSize ||
        !readAt(pe + 24, optional.data(), needed)) {
        return CertificateTable::kNotAnImage;
    }
    if (U32(&optional[directories - 4]) <= kSecurityDirectory) return CertificateTable::kAbsent;
    // The security directory holds a file offset, not an address.
    const std::uint64_t start = U32(&optional[directories + 8 * kSecurityDirectory]);
    const std::uint64_t size = U32(&optional[directories + 8 * kSecurityDirectory + 4]);
    if (start == 0 && size == 0) return CertificateTable::kAbsent;
    const std::uint64_t headersEnd = pe + 24 + optionalSize;
    if (start < headersEnd || size < kEntryHeaderSize || start + size != fileSize ||
        !EntriesFill(readAt, start, size)) {
        return CertificateTable::kMisplaced;
    }
    return CertificateTable::kAtEnd;
}

std::uint32_t JudgeSignature(CertificateTable table,
                             const std::function<std::uint32_t()>& systemCheck) {
    switch (table) {
        case CertificateTable::kNotAnImage:
            return trust_result::kSubjectFormUnknown;
        case CertificateTable::kAbsent:
            return trust_result::kNoSignature;
        case CertificateTable::kMisplaced:
            return trust_result::kMalformedSignature;
        case CertificateTable::kAtEnd:
            break;
    }
    const std::uint32_t result = systemCheck();
    switch (result) {
        case trust_result::kNoSignature:
        case trust_result::kSubjectFormUnknown:
        case trust_result::kProviderUnknown:
            return trust_result::kMalformedSignature;
        default:
            return result;
    }
}

}  // namespace tarnwick
