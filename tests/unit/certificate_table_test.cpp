// Where an image keeps its signature, judged from its headers, and the verdict built on it:
// files that are no image are unsigned without asking the system, and a certificate table that
// is there but not where a signature of this file would be is a damaged signature.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/certificate_table.h"
#include "platform/installer_examiner.h"
#include "support/case_name.h"

namespace tarnwick {
namespace {

constexpr std::size_t kPe = 0x40;
constexpr std::size_t kDirectories = kPe + 24 + 112;  // PE32+
constexpr std::size_t kHeadersEnd = kPe + 24 + 240;

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    const char little[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                            static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    bytes.replace(at, sizeof little, little, sizeof little);
}

// A PE32+ image of `body` bytes after its headers, with a certificate table of one entry of
// `entry` bytes at its end where `entry` is not 0.
std::string Image(std::size_t body, std::uint32_t entry) {
    std::string bytes(kHeadersEnd + body, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, kPe);
    std::memcpy(&bytes[kPe], "PE\0\0", 4);
    bytes[kPe + 20] = static_cast<char>(240);  // size of the optional header
    bytes[kPe + 24] = 0x0B;                    // PE32+
    bytes[kPe + 25] = 0x02;
    Put32(bytes, kDirectories - 4, 16);
    if (entry != 0) {
        const std::uint32_t padded = (entry + 7) / 8 * 8;
        const std::size_t start = bytes.size();
        bytes.resize(start + padded, '\0');
        Put32(bytes, start, entry);
        bytes[start + 4] = 0x00;
        bytes[start + 5] = 0x02;  // revision 2.0
        bytes[start + 6] = 0x02;  // PKCS #7 signed data
        Put32(bytes, kDirectories + 32, static_cast<std::uint32_t>(start));
        Put32(bytes, kDirectories + 36, padded);
    }
    return bytes;
}

std::string Changed(std::string bytes, std::size_t at, std::uint32_t value) {
    Put32(bytes, at, value);
    return bytes;
}

struct TableCase {
    const char* name;
    std::string bytes;
    CertificateTable expected;
    std::uint64_t claimedSize = 0;  // the file's size where it is not that of `bytes` (sparse)
};

class CertificateTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(CertificateTableTest, IsJudgedFromTheHeaders) {
    const TableCase& test = GetParam();
    const std::uint64_t size = test.claimedSize != 0 ? test.claimedSize : test.bytes.size();
    std::uint64_t furthest = 0;
    const ReadAt readAt = [&](std::uint64_t offset, void* buffer, std::size_t count) {
        // Beyond the bytes given, a sparse file holds zeros.
        furthest = std::max(furthest, offset + count);
        if (offset + count > size) return false;
        std::memset(buffer, 0, count);
        if (offset < test.bytes.size()) {
            std::memcpy(buffer, test.bytes.data() + offset,
                        std::min<std::uint64_t>(count, test.bytes.size() - offset));
        }
        return true;
    };
    EXPECT_EQ(FindCertificateTable(readAt, size), test.expected);
    EXPECT_LE(furthest, 64u * 1024) << "only the headers and the table's entries are read";
}

const std::string kSigned = Image(0x400, 0x5A3);

INSTANTIATE_TEST_SUITE_P(
    Files, CertificateTableTest,
    ::testing::Values(
        TableCase{"Empty", "", CertificateTable::kNotAnImage},
        TableCase{"OneByte", "M", CertificateTable::kNotAnImage},
        TableCase{"TwoBytes", "MZ", CertificateTable::kNotAnImage},
        TableCase{"ThreeBytes", "MZ\x90", CertificateTable::kNotAnImage},
        TableCase{"Text", std::string(4096, 'a'), CertificateTable::kNotAnImage},
        TableCase{"MzWithoutPe", Changed(Image(0x400, 0), kPe, 0x12345678),
                  CertificateTable::kNotAnImage},
        TableCase{"PeBeyondTheEnd", Changed(Image(0x400, 0), 0x3C, 0x7FFFFFF0),
                  CertificateTable::kNotAnImage},
        TableCase{"Unsigned", Image(0x400, 0), CertificateTable::kAbsent},
        TableCase{"FewDirectories", Changed(kSigned, kDirectories - 4, 4),
                  CertificateTable::kAbsent},
        TableCase{"Signed", kSigned, CertificateTable::kAtEnd},
        TableCase{"BytesAppendedAfterSigning", kSigned + std::string(16, 'x'),
                  CertificateTable::kMisplaced},
        TableCase{"TableSizeGrownOverAppendedBytes",
                  Changed(kSigned + std::string(16, 'x'), kDirectories + 36, 0x5A8 + 16),
                  CertificateTable::kMisplaced},
        TableCase{"TableSizeShrunk", Changed(kSigned, kDirectories + 36, 0x100),
                  CertificateTable::kMisplaced},
        TableCase{"TableSizeBeyondTheEnd", Changed(kSigned, kDirectories + 36, 0x7FFFFFFF),
                  CertificateTable::kMisplaced},
        TableCase{"TableInsideTheHeaders", Changed(kSigned, kDirectories + 32, 8),
                  CertificateTable::kMisplaced},
        TableCase{"PaddedTo8GiBAfterSigning", kSigned, CertificateTable::kMisplaced, 8ull << 30}),
    testing::CaseName());

TEST(JudgeSignatureTest, AsksTheSystemOnlyForATableWhereASignatureBelongs) {
    struct Case {
        CertificateTable table;
        std::uint32_t system;
        std::uint32_t expected;
        bool asked;
    };
    const Case cases[] = {
        {CertificateTable::kNotAnImage, 0, trust_result::kSubjectFormUnknown, false},
        {CertificateTable::kAbsent, 0, trust_result::kNoSignature, false},
        {CertificateTable::kMisplaced, 0, trust_result::kMalformedSignature, false},
        {CertificateTable::kAtEnd, trust_result::kVerified, trust_result::kVerified, true},
        {CertificateTable::kAtEnd, trust_result::kBadDigest, trust_result::kBadDigest, true},
        {CertificateTable::kAtEnd, trust_result::kUntrustedRoot, trust_result::kUntrustedRoot,
         true},
        // The system cannot read a table that is there: damaged, never unsigned.
        {CertificateTable::kAtEnd, trust_result::kNoSignature, trust_result::kMalformedSignature,
         true},
        {CertificateTable::kAtEnd, trust_result::kSubjectFormUnknown,
         trust_result::kMalformedSignature, true},
        {CertificateTable::kAtEnd, trust_result::kProviderUnknown,
         trust_result::kMalformedSignature, true},
    };
    for (const Case& test : cases) {
        bool asked = false;
        EXPECT_EQ(JudgeSignature(test.table,
                                 [&] {
                                     asked = true;
                                     return test.system;
                                 }),
                  test.expected);
        EXPECT_EQ(asked, test.asked);
    }
}

}  // namespace
}  // namespace tarnwick
