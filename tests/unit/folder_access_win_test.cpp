// The DACL walk against DACLs that the system itself builds from SDDL, and a folder's own.
#include <windows.h>
// After windows.h:
#include <sddl.h>

#include <gtest/gtest.h>

#include "platform/folder_access_win.h"
#include "platform/unique_handle_win.h"
#include "support/case_name.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

struct SddlCase {
    const char* name;
    const wchar_t* sddl;
    bool writable;
};

class SddlWalkTest : public ::testing::TestWithParam<SddlCase> {};

TEST_P(SddlWalkTest, DecidesFromTheSystemsOwnDacl) {
    // Owns the block that the conversion allocates. The DACL fetched below points into it, so the
    // descriptor has to live until DescribeAcl has read the entries.
    UniqueAny<LocalMemoryTraits<PSECURITY_DESCRIPTOR>> descriptor;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        GetParam().sddl, SDDL_REVISION_1, descriptor.put(), nullptr))
        << GetLastError();
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted));
    // The pointer has a meaning only when a DACL is present. "D:" alone passes here too: it yields
    // a DACL without entries.
    ASSERT_TRUE(present);
    EXPECT_EQ(IsWritableByUsers(DescribeAcl(dacl)), GetParam().writable);
}

// The order of entries decides. In DenyEveryoneFirst, 0xc0002 denies 0x2 plus changing the DACL
// and the owner before users get FA, so the answer is false; denying just 0x2 leaves WRITE_DAC,
// which is enough for true. In DenyTooLate the allow comes first and wins. 0x1301bf contains the
// bit 0x2, which 0x1200a9 lacks. Entries marked IO do not apply to the folder itself, so they
// neither grant nor deny. WD is WRITE_DAC as a right but Everyone as a SID.
INSTANTIATE_TEST_SUITE_P(
    Cases, SddlWalkTest,
    ::testing::Values(
        SddlCase{"Empty", L"D:", false},
        SddlCase{"PublishersOnly", L"D:(A;;FA;;;BA)(A;;0x1200a9;;;BU)(A;;FA;;;SY)", false},
        SddlCase{"EveryoneGenericWrite", L"D:(A;;GW;;;WD)", true},
        SddlCase{"UsersModify", L"D:(A;;FA;;;BA)(A;;0x1301bf;;;BU)", true},
        SddlCase{"AuthenticatedUsersGenericAll", L"D:(A;;GA;;;AU)", true},
        SddlCase{"InteractiveAddFile", L"D:(A;;0x2;;;IU)", true},
        SddlCase{"AnonymousAddFile", L"D:(A;;0x2;;;AN)", true},
        SddlCase{"GuestsFileAll", L"D:(A;;FA;;;BG)", true},
        SddlCase{"DomainUsers", L"D:(A;;FW;;;S-1-5-21-1004336348-1177238915-682003330-513)", true},
        SddlCase{"DomainGuests", L"D:(A;;FA;;;S-1-5-21-1004336348-1177238915-682003330-514)", true},
        SddlCase{"DomainAdmins", L"D:(A;;FA;;;S-1-5-21-1004336348-1177238915-682003330-512)",
                 false},
        SddlCase{"UsersWriteDac", L"D:(A;;WD;;;BU)", true},
        SddlCase{"DenyEveryoneFirst", L"D:(D;;0xc0002;;;WD)(A;;FA;;;BU)", false},
        SddlCase{"DenyOfAddFileLeavesChangingThePermissions", L"D:(D;;0x2;;;WD)(A;;FA;;;BU)", true},
        SddlCase{"DenyTooLate", L"D:(A;;FA;;;BU)(D;;FA;;;WD)", true},
        SddlCase{"InheritOnlyAllow", L"D:(A;OICIIO;GA;;;BU)(A;;FA;;;BA)", false},
        SddlCase{"InheritedAllowCounts", L"D:(A;OICIID;FA;;;BU)", true},
        SddlCase{"InheritOnlyDeny", L"D:(D;OICIIO;GA;;;WD)(A;;GW;;;AU)", true},
        SddlCase{"CreatorOwner", L"D:(A;OICI;GA;;;CO)", false}),
    testing::CaseName());

// A DACL that is present but null grants everyone full access, while the one of the case "Empty"
// grants nothing. DescribeAcl has to keep the two apart.
TEST(NullDaclTest, LetsEveryoneWrite) {
    SECURITY_DESCRIPTOR descriptor{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    // Starts as a non-null value that is never dereferenced, so the null asserted below must come
    // from the call.
    PACL dacl = reinterpret_cast<PACL>(1);
    ASSERT_TRUE(GetSecurityDescriptorDacl(&descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_EQ(dacl, nullptr);
    EXPECT_TRUE(IsWritableByUsers(DescribeAcl(dacl)));
}

TEST(FolderAccessReaderTest, ReadsAFoldersDaclAndFailsForAMissingOne) {
    const testing::TempFolder folder;
    const auto reader = CreateSystemFolderAccessReader();
    EXPECT_TRUE(reader->ReadAcl(folder.Path()).ok());
    auto missing = reader->ReadAcl(folder.Path() + L"missing\\");
    ASSERT_FALSE(missing.ok());
    // Zero is ERROR_SUCCESS, so a failure has to carry some other code; which one is left open.
    EXPECT_NE(missing.error().code, 0u);
}

}  // namespace
}  // namespace tarnwick
