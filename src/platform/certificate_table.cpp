#include "platform/certificate_table.h"

#include <array>

#include "platform/installer_examiner.h"
#include "platform/pe_headers.h"

namespace tarnwick {
namespace {

constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint32_t kEntryHeaderSize = 8;  // WIN_CERTIFICATE up to bCertificate
// More entries than any signer writes: a table of tiny entries is no signature.
constexpr int kMostEntries = 16;

// The entries (WIN_CERTIFICATE, each padded to eight bytes) fill the table exactly.
bool EntriesFill(const ReadAt& readAt, std::uint64_t start, std::uint64_t size) {
    std::uint64_t at = 0;
    for (int entry = 0; entry < kMostEntries && at < size; ++entry) {
        std::array<unsigned char, kEntryHeaderSize> header{};
        if (size - at < kEntryHeaderSize || !readAt(start + at, header.data(), header.size())) {
            return false;
        }
        const std::uint64_t length = LittleEndian32(&header[0]);
        if (length <= kEntryHeaderSize || length > size - at) return false;
        at += (length + 7) / 8 * 8;
    }
    return at == size;
}

}  // namespace

CertificateTable FindCertificateTable(const ReadAt& readAt, std::uint64_t fileSize) {
    // Headers that point beyond the end are judged without a read there: a sparse file may
    // be gigabytes long.
    const ReadAt withinFile = [&](std::uint64_t offset, void* buffer, std::size_t size) {
        return offset <= fileSize && size <= fileSize - offset && readAt(offset, buffer, size);
    };
    const auto headers = ReadImageHeaders(withinFile);
    if (!headers) return CertificateTable::kNotAnImage;
    const auto security = ReadDataDirectory(withinFile, *headers, kSecurityDirectory);
    if (!security) return CertificateTable::kNotAnImage;
    // The security directory holds a file offset, not an address.
    const std::uint64_t start = security->address;
    const std::uint64_t size = security->size;
    if (start == 0 && size == 0) return CertificateTable::kAbsent;
    if (start < headers->SectionTable() || size < kEntryHeaderSize || start + size != fileSize ||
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
