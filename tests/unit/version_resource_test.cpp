// The file version read from a PE image's headers and resource entries: well-formed images
// of both kinds, and images that are cut short, lead outside themselves or hold no version.
#include "platform/version_resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low 16 bits in little-endian order, as PE fields are; the casts drop the higher bits.
// The index is not checked, so at + 1 must lie inside the vector.
void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

// Low half first, so 0x00004550 becomes the bytes 50 45 00 00, the signature "PE" and two zeros.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// Where the parts of the image that the cases change lie.
constexpr std::size_t kPe = 0x40;
// The 4 signature bytes and the 20-byte file header come before the optional header.
constexpr std::size_t kOptional = kPe + 24;
constexpr std::size_t kRaw = 0x400;         // the resource section's bytes in the file
constexpr std::uint32_t kAddress = 0x3000;  // and in memory
// A resource directory has a 16-byte header, and its 8-byte entries follow.
constexpr std::size_t kRootEntry = kRaw + 16;
// The second directory starts after the root's header and single entry, at 16 + 8 = 0x18; its own
// entry is 16 bytes further, at 0x28. The language directory follows in the same way at 0x30.
constexpr std::size_t kNameEntry = kRaw + 0x28;
constexpr std::size_t kLanguageEntry = kRaw + 0x40;
constexpr std::size_t kDataEntry = kRaw + 0x48;
// The data entry takes 16 bytes, so the version block starts at 0x48 + 16 = 0x58.
constexpr std::size_t kVersionInfo = kRaw + 0x58;
constexpr std::size_t kSectionSize = 0x200;

// A PE image with one section that holds a version resource of file version
// 65535.0.10.65535, in German, as a linker lays it out.
Bytes Image(bool pe32Plus) {
    // The vector starts out zeroed, so a field not written below is 0. The file ends exactly where
    // the resource section does.
    Bytes bytes(kRaw + kSectionSize);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, kPe);
    Put32(bytes, kPe, 0x00004550);
    Put16(bytes, kPe + 4, pe32Plus ? 0x8664 : 0x14C);
    Put16(bytes, kPe + 6, 2);  // sections: an empty one first
    // The fixed part of 112 or 96 bytes plus 16 data directories of 8 bytes each: 240 or 224.
    const std::size_t optionalSize = pe32Plus ? 240 : 224;
    Put16(bytes, kPe + 20, static_cast<std::uint32_t>(optionalSize));
    Put16(bytes, kOptional, pe32Plus ? 0x20B : 0x10B);
    const std::size_t directories = kOptional + (pe32Plus ? 112 : 96);
    // The number of data directories, which stands directly before the first of them in both kinds
    // of header.
    Put32(bytes, directories - 4, 16);
    // The resource directory is the third, index 2, so it lies 2 * 8 = 16 bytes in.
    Put32(bytes, directories + 16, kAddress);
    Put32(bytes, directories + 20, kSectionSize);
    const std::size_t sections = kOptional + optionalSize;
    // Its sizes stay 0, so it covers no address, and a reader has to go on to the second section
    // header, 40 bytes later, to find the resources.
    Put32(bytes, sections + 12, 0x1000);            // the empty one
    Put32(bytes, sections + 40 + 8, kSectionSize);  // virtual size
    Put32(bytes, sections + 40 + 12, kAddress);
    Put32(bytes, sections + 40 + 16, kSectionSize);  // raw size
    Put32(bytes, sections + 40 + 20, kRaw);
    // Type 16 (version), name 1, language 0x407, each a directory of one entry.
    Put16(bytes, kRaw + 14, 1);
    Put32(bytes, kRootEntry, 16);
    // The high bit marks a subdirectory; the other bits are its offset from the start of the
    // resources, here 0x18.
    Put32(bytes, kRootEntry + 4, 0x80000018);
    Put16(bytes, kRaw + 0x18 + 14, 1);
    Put32(bytes, kNameEntry, 1);
    Put32(bytes, kNameEntry + 4, 0x80000030);
    Put16(bytes, kRaw + 0x30 + 14, 1);
    Put32(bytes, kLanguageEntry, 0x407);
    // Without the high bit the offset leads to a data entry instead of a directory.
    Put32(bytes, kLanguageEntry + 4, 0x48);
    // Unlike the offsets in the directories, this is an address in memory: 0x3058 lies 0x58 into
    // the section, so the file holds it at 0x400 + 0x58 = 0x458.
    Put32(bytes, kDataEntry, kAddress + 0x58);
    // 40 bytes up to the fixed info and 52 bytes of it.
    Put32(bytes, kDataEntry + 4, 92);
    // VS_VERSIONINFO with its key, padding and VS_FIXEDFILEINFO.
    Put16(bytes, kVersionInfo, 92);
    Put16(bytes, kVersionInfo + 2, 52);
    const char16_t key[] = u"VS_VERSION_INFO";
    // std::size counts the terminating null, so 16 units fill bytes 6 to 37; two bytes of padding
    // bring the fixed info to a multiple of four, 40.
    for (std::size_t index = 0; index < std::size(key); ++index) {
        Put16(bytes, kVersionInfo + 6 + 2 * index, key[index]);
    }
    Put32(bytes, kVersionInfo + 40, 0xFEEF04BD);
    Put32(bytes, kVersionInfo + 44, 0x00010000);
    // Each half holds two 16-bit numbers, the higher first: 0xFFFF and 0 here, 0x000A and 0xFFFF
    // in the next. The extremes show a number read as signed or with its halves swapped.
    Put32(bytes, kVersionInfo + 48, 0xFFFF0000);
    Put32(bytes, kVersionInfo + 52, 0x000AFFFF);
    return bytes;
}

std::optional<std::wstring> VersionOf(const Bytes& bytes) {
    return ImageFileVersion([&bytes](std::uint64_t offset, void* buffer, std::size_t size) {
        // The subtraction comes only after the first comparison, so it cannot wrap, and offset +
        // size is never formed, as that sum could overflow for offsets taken from a damaged image.
        if (offset > bytes.size() || size > bytes.size() - offset) return false;
        std::memcpy(buffer, bytes.data() + offset, size);
        return true;
    });
}

// One change to a well-formed image and the version expected afterwards; nullopt means that none
// may be reported.
struct ImageCase {
    const char* name;
    std::function<void(Bytes&)> change;
    std::optional<std::wstring> version;
};

class VersionResourceTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(VersionResourceTest, ReadsTheVersionOfBothKindsOfImage) {
    for (const bool pe32Plus : {true, false}) {
        // Built anew for each kind, so a change made to one image does not carry over to the
        // other.
        Bytes bytes = Image(pe32Plus);
        GetParam().change(bytes);
        EXPECT_EQ(VersionOf(bytes), GetParam().version) << (pe32Plus ? "PE32+" : "PE32");
    }
}

const std::wstring kVersion = L"65535.0.10.65535";

INSTANTIATE_TEST_SUITE_P(
    Images, VersionResourceTest,
    ::testing::Values(
        ImageCase{"WellFormed", [](Bytes&) {}, kVersion},
        ImageCase{"NotAnImage", [](Bytes& bytes) { bytes[0] = 'N'; }, std::nullopt},
        ImageCase{"HeaderOutsideTheFile", [](Bytes& bytes) { Put32(bytes, 0x3C, 0xFFFFFFF0); },
                  std::nullopt},
        ImageCase{"NoPeSignature", [](Bytes& bytes) { bytes[kPe + 1] = 'X'; }, std::nullopt},
        ImageCase{"UnknownOptionalHeader", [](Bytes& bytes) { Put16(bytes, kOptional, 0x107); },
                  std::nullopt},
        ImageCase{"OptionalHeaderTooShortForResources",
                  [](Bytes& bytes) { Put16(bytes, kPe + 20, 96); }, std::nullopt},
        ImageCase{"TooManySections", [](Bytes& bytes) { Put16(bytes, kPe + 6, 0xFFFF); },
                  std::nullopt},
        ImageCase{"NoVersionType", [](Bytes& bytes) { Put32(bytes, kRootEntry, 3); }, std::nullopt},
        ImageCase{"VersionNamedOtherwise", [](Bytes& bytes) { Put32(bytes, kNameEntry, 2); },
                  std::nullopt},
        ImageCase{"TypeEntryThatIsNoDirectory",
                  [](Bytes& bytes) { Put32(bytes, kRootEntry + 4, 0x18); }, std::nullopt},
        ImageCase{"NameEntryLeadingBackToTheRoot",
                  [](Bytes& bytes) { Put32(bytes, kNameEntry + 4, 0x80000000); }, std::nullopt},
        ImageCase{"DirectoryBeyondTheResources",
                  [](Bytes& bytes) { Put32(bytes, kRootEntry + 4, 0x8FFFFFF0); }, std::nullopt},
        ImageCase{"EntriesBeyondTheResources",
                  [](Bytes& bytes) {
                      // 65535 entries would take over 500 KB, far more than the 0x200 bytes of the
                      // section.
                      Put16(bytes, kRaw + 14, 0xFFFF);
                      // The first entry no longer matches type 16, so a search cannot end there
                      // before the false count matters.
                      Put32(bytes, kRootEntry, 3);
                  },
                  std::nullopt},
        ImageCase{"DataOutsideEverySection", [](Bytes& bytes) { Put32(bytes, kDataEntry, 0x9000); },
                  std::nullopt},
        ImageCase{"DataTooShort", [](Bytes& bytes) { Put32(bytes, kDataEntry + 4, 40); },
                  std::nullopt},
        ImageCase{"OtherKey", [](Bytes& bytes) { bytes[kVersionInfo + 6] = 'X'; }, std::nullopt},
        ImageCase{"NoFixedInfo", [](Bytes& bytes) { Put16(bytes, kVersionInfo + 2, 0); },
                  std::nullopt},
        ImageCase{"WrongFixedInfoSignature",
                  [](Bytes& bytes) { Put32(bytes, kVersionInfo + 40, 0); }, std::nullopt},
        ImageCase{"CutShortInTheVersion", [](Bytes& bytes) { bytes.resize(kVersionInfo + 50); },
                  std::nullopt},
        ImageCase{"CutShortInTheHeaders", [](Bytes& bytes) { bytes.resize(kPe + 30); },
                  std::nullopt}),
    testing::CaseName());

}  // namespace
}  // namespace tarnwick
