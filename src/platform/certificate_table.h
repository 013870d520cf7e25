// Whether a file carries a signature where the system's check of an image looks for one: in
// the certificate table of a PE image, which its headers point to. Read from the headers
// alone, so that a file without one is known to be unsigned without loading the system's
// signature check.
#pragma once

#include "platform/version_resource.h"

namespace tarnwick {

enum class CertificateTable {
    kNoImage,  // too short for the headers, or no "MZ" and "PE" headers: no program
    kAbsent,   // a PE image whose certificate table entry is empty
    kPresent,  // a PE image whose certificate table entry names a table, sound or not
};

CertificateTable FindCertificateTable(const ReadAt& readAt);

}  // namespace tarnwick
