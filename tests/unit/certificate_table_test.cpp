// Whether a file's headers point to a certificate table: images of both kinds with and
// without one, entries that are half filled in, and files that are no image or are cut short.
#include "platform/certificate_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "support/case_name.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

constexpr std::size_t kPe = 0x80;
constexpr std::size_t kOptional = kPe + 24;

// Where the data directories of an image of that kind begin, and its security entry.
std::size_t Directories(bool pe32Plus) { return kOptional + (pe32Plus ? 112 : 96); }
std::size_t SecurityEntry(bool pe32Plus) { return Directories(pe32Plus) + 8 * 4; }

// A PE image with its 16 data directories, all empty, as a linker writes one unsigned.
Bytes Image(bool pe32Plus) {
    const std::size_t optionalSize = pe32Plus ? 240 : 224;
    Bytes bytes(kOptional + optionalSize + 0x100);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, kPe);
    Put32(bytes, kPe, 0x00004550);
    Put16(bytes, kPe + 4, pe32Plus ? 0x8664 : 0x14C);
    Put16(bytes, kPe + 20, static_cast<std::uint32_t>(optionalSize));
    Put16(bytes, kOptional, pe32Plus ? 0x20B : 0x10B);
    Put32(bytes, Directories(pe32Plus) - 4, 16);
    return bytes;
}

CertificateTable TableOf(const Bytes& bytes) {
    return FindCertificateTable([&bytes](std::uint64_t offset, void* buffer, std::size_t size) {
        if (offset > bytes.size() || size > bytes.size() - offset) return false;
        std::memcpy(buffer, bytes.data() + offset, size);
        return true;
    });
}

struct TableCase {
    const char* name;
    std::function<void(Bytes&, bool pe32Plus)> change;
    CertificateTable table;
};

class CertificateTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(CertificateTableTest, ReadsTheSecurityEntryOfBothKindsOfImage) {
    for (const bool pe32Plus : {true, false}) {
        Bytes bytes = Image(pe32Plus);
        GetParam().change(bytes, pe32Plus);
        EXPECT_EQ(TableOf(bytes), GetParam().table) << (pe32Plus ? "PE32+" : "PE32");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, CertificateTableTest,
    ::testing::Values(
        TableCase{"Unsigned", [](Bytes&, bool) {}, CertificateTable::kAbsent},
        TableCase{"Signed",
                  [](Bytes& bytes, bool pe32Plus) {
                      Put32(bytes, SecurityEntry(pe32Plus), 0x2000);
                      Put32(bytes, SecurityEntry(pe32Plus) + 4, 0x600);
                  },
                  CertificateTable::kPresent},
        // Half an entry is for the system to judge, never taken for no signature.
        TableCase{
            "OffsetWithoutSize",
            [](Bytes& bytes, bool pe32Plus) { Put32(bytes, SecurityEntry(pe32Plus), 0x2000); },
            CertificateTable::kPresent},
        TableCase{
            "SizeWithoutOffset",
            [](Bytes& bytes, bool pe32Plus) { Put32(bytes, SecurityEntry(pe32Plus) + 4, 0x600); },
            CertificateTable::kPresent},
        // The system reads no entry beyond the count of directories, nor beyond the
        // optional header.
        TableCase{"FourDirectories",
                  [](Bytes& bytes, bool pe32Plus) {
                      Put32(bytes, Directories(pe32Plus) - 4, 4);
                      Put32(bytes, SecurityEntry(pe32Plus), 0x2000);
                      Put32(bytes, SecurityEntry(pe32Plus) + 4, 0x600);
                  },
                  CertificateTable::kAbsent},
        TableCase{"OptionalHeaderEndsBeforeTheEntry",
                  [](Bytes& bytes, bool pe32Plus) {
                      Put16(bytes, kPe + 20,
                            static_cast<std::uint32_t>(SecurityEntry(pe32Plus) - kOptional));
                      Put32(bytes, SecurityEntry(pe32Plus), 0x2000);
                      Put32(bytes, SecurityEntry(pe32Plus) + 4, 0x600);
                  },
                  CertificateTable::kAbsent},
        TableCase{"Empty", [](Bytes& bytes, bool) { bytes.clear(); }, CertificateTable::kNoImage},
        TableCase{"ThreeBytes", [](Bytes& bytes, bool) { bytes.resize(3); },
                  CertificateTable::kNoImage},
        TableCase{"OnlyTheDosHeader", [](Bytes& bytes, bool) { bytes.resize(64); },
                  CertificateTable::kNoImage},
        TableCase{"CutInsideTheDirectories",
                  [](Bytes& bytes, bool pe32Plus) { bytes.resize(SecurityEntry(pe32Plus) + 4); },
                  CertificateTable::kNoImage},
        TableCase{"NoMz", [](Bytes& bytes, bool) { bytes[1] = 'X'; }, CertificateTable::kNoImage},
        TableCase{"PeHeaderOutsideTheFile",
                  [](Bytes& bytes, bool) { Put32(bytes, 0x3C, 0xFFFFFFF0); },
                  CertificateTable::kNoImage},
        TableCase{"NoPeSignature", [](Bytes& bytes, bool) { bytes[kPe + 1] = 'X'; },
                  CertificateTable::kNoImage},
        TableCase{"UnknownOptionalHeader",
                  [](Bytes& bytes, bool) { Put16(bytes, kOptional, 0x107); },
                  CertificateTable::kNoImage}),
    testing::CaseName());

}  // namespace
}  // namespace tarnwick
