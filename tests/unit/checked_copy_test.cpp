// The copy of an installer with the check of its signature beside it, on one open file: the
// verdict decides whether the copy stays, a cancel while only the check runs ends the run once
// the check has ended, and no temporary file outlives a run that publishes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>

#include "server/checked_copy.h"
#include "support/temp_folder.h"
#include "support/trust_fakes.h"

namespace tarnwick {
namespace {

class CheckedCopyTest : public ::testing::Test {
  protected:
    CheckedCopyTest() { program_.Write(L"s.exe", "installer bytes"); }

    Result<CheckedCopy> Copy(const std::function<bool()>& whileChecking = {}) {
        return StageCheckedCopy(*files_, examiner_, Source(), target_.Path(), {}, whileChecking);
    }
    std::wstring Source() const { return program_.Path() + L"s.exe"; }

    testing::TempFolder program_;
    testing::TempFolder target_;
    std::unique_ptr<FileSystem> files_ = CreateSystemFileSystem();
    testing::FakeInstallerExaminer examiner_;
};

TEST_F(CheckedCopyTest, TheVerdictDecidesWhetherTheCopyStays) {
    const std::pair<std::uint32_t, bool> cases[] = {
        {trust_result::kVerified, true},       {trust_result::kNoSignature, true},
        {trust_result::kBadDigest, false},     {trust_result::kMalformedSignature, false},
        {trust_result::kUntrustedRoot, false},
    };
    for (const auto& [result, kept] : cases) {
        examiner_.installers[Source()] = {result, L"CN=Maker", L"1.2.3.4"};
        examiner_.verified.clear();
        auto copy = Copy();
        ASSERT_TRUE(copy.ok()) << copy.error().description;
        EXPECT_EQ(copy.value().findings.trustResult, result);
        EXPECT_EQ(copy.value().findings.version, std::optional<std::wstring>(L"1.2.3.4"));
        EXPECT_EQ(copy.value().findings.signer, result == trust_result::kVerified
                                                    ? std::optional<std::wstring>(L"CN=Maker")
                                                    : std::nullopt);
        EXPECT_EQ(examiner_.verified, std::vector<std::wstring>{Source()});
        EXPECT_EQ(copy.value().staged.has_value(), kept);
        if (kept) {
            ASSERT_FALSE(copy.value().staged->MoveTo(target_.Path() + L"s.exe"));
            EXPECT_EQ(target_.Read(L"s.exe"), "installer bytes");
            std::filesystem::remove(target_.Native(L"s.exe"));
        }
        EXPECT_EQ(target_.Listing(), L"") << std::hex << result;
    }
}

// The copy is done, the check is not: the run says so, and a cancel then ends it as
// cancelled, once the check has returned, with nothing left in the folder.
TEST_F(CheckedCopyTest, ACancelWhileTheCheckRunsEndsTheRunAfterTheCheck) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    examiner_.onVerify = [released](const std::wstring&) { released.wait(); };
    int asked = 0;
    auto copy = Copy([&] {
        if (++asked == 1) release.set_value();
        return false;
    });
    ASSERT_FALSE(copy.ok());
    EXPECT_EQ(copy.error().code, own_error::kCancelled);
    EXPECT_GE(asked, 1);
    EXPECT_EQ(examiner_.verified, std::vector<std::wstring>{Source()});
    EXPECT_EQ(target_.Listing(), L"");
}

// A copy that fails still waits for the check: no thread outlives the run.
TEST_F(CheckedCopyTest, AFailedCopyEndsTheCheckToo) {
    std::atomic<bool> checkEnded{false};
    examiner_.onVerify = [&](const std::wstring&) { checkEnded = true; };
    auto copy =
        StageCheckedCopy(*files_, examiner_, Source(), target_.Path() + L"missing\\", {}, {});
    ASSERT_FALSE(copy.ok());
    EXPECT_TRUE(checkEnded);
    auto missing =
        StageCheckedCopy(*files_, examiner_, program_.Path() + L"none.exe", target_.Path(), {}, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(target_.Listing(), L"");
}

}  // namespace
}  // namespace tarnwick
