// The system's answer on the drives of the test prefix: C: is a fixed disk, Y: a network drive
// whose share Wine cannot name (scripts/wine-prefix.sh declares it).
#include <gtest/gtest.h>

#include "platform/drive_lookup.h"
#include "support/case_name.h"

namespace tarnwick {
namespace {

struct DriveCase {
    const char* name;
    const wchar_t* folder;
    DriveKind kind;
};

class DriveKindTest : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveKindTest, IsTheSystemsAnswer) {
    EXPECT_EQ(CreateSystemDriveLookup()->KindOf(GetParam().folder), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveKindTest,
    ::testing::Values(DriveCase{"FixedDisk", L"C:\\windows\\", DriveKind::kLocal},
                      DriveCase{"FixedDiskInLowerCase", L"c:\\", DriveKind::kLocal},
                      DriveCase{"NetworkDrive", L"Y:\\Updates\\", DriveKind::kNetwork},
                      DriveCase{"NoSuchDrive", L"Q:\\Updates\\", DriveKind::kOther},
                      DriveCase{"Share", L"\\\\lanserver\\updates\\", DriveKind::kOther},
                      DriveCase{"NoDriveLetter", L"\\Updates\\", DriveKind::kOther}),
    testing::CaseName());

TEST(DriveLookupTest, WineNamesNoShareForItsNetworkDrive) {
    EXPECT_EQ(CreateSystemDriveLookup()->UniversalName(L"Y:\\Updates\\"), std::nullopt);
    EXPECT_EQ(CreateSystemDriveLookup()->UniversalName(L"C:\\windows\\"), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
