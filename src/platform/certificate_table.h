// Where a PE image keeps its Authenticode signature, judged from the headers alone: before
// the system hashes a whole file, a table that cannot be the signature of this file is
// refused, and a file that is no image at all is not handed to the system.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pe_headers.h"

namespace tarnwick {

enum class CertificateTable {
    kNotAnImage,  // too short, or without the MZ and PE headers: a file that carries no signature
    kAbsent,      // an image whose security directory is empty
    kAtEnd,       // present, its entries filling it, and ending where the file ends
    kMisplaced,   // present, but not so: bytes after it, beyond the end, or a broken entry
};

CertificateTable FindCertificateTable(const ReadAt& readAt, std::uint64_t fileSize);

// The trust result of a file whose certificate table is `table`: what the system's check
// (`systemCheck`, called only where the table stands where it should) says, where a table
// that is there and the system cannot read is a damaged signature, never a missing one.
std::uint32_t JudgeSignature(CertificateTable table,
                             const std::function<std::uint32_t()>& systemCheck);

}  // namespace tarnwick
