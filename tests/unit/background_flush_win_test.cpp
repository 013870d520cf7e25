// The background flush of a file being written: what is written arrives whole, and a flush
// that fails is reported.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/background_flush_win.h"
#include "platform/unique_handle_win.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// 1048576 bytes, the step the file sizes are built on: 40 pieces of 256 KiB make ten of it, so the
// first test passes this mark many times.
constexpr std::uint64_t kEvery = 1 << 20;

UniqueFile Open(const std::wstring& path, DWORD access, DWORD disposition) {
    return UniqueFile(CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(BackgroundFlushTest, FlushesWhileWritingAndTheFileArrivesWhole) {
    TempFolder folder;
    const std::wstring path = folder.Path() + L"copy.exe";
    const UniqueFile file = Open(path, GENERIC_WRITE, CREATE_NEW);
    ASSERT_TRUE(file);
    std::string expected;
    {
        // The inner block ends the flush while `file`, whose raw handle it was given, is still
        // open.
        BackgroundFlush flush(file.get(), kEvery);
        for (int piece = 0; piece < 40; ++piece) {
            // Neighbouring pieces hold different letters, so a lost or swapped piece changes the
            // content.
            const std::string bytes(256 * 1024, static_cast<char>('a' + piece % 26));
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                  &written, nullptr));
            expected += bytes;
            // Takes the running total, not the size of the piece: 262144 after the first, 1048576
            // after the fourth.
            flush.Written(expected.size());
        }
        EXPECT_FALSE(flush.Finish());
    }
    EXPECT_TRUE(folder.Read(L"copy.exe") == expected);
}

TEST(BackgroundFlushTest, AFlushThatFailsIsReported) {
    TempFolder folder;
    folder.Write(L"source.exe", std::string(3 * kEvery, 's'));
    // Flushing needs write access: every flush of this handle fails.
    const UniqueFile file = Open(folder.Path() + L"source.exe", GENERIC_READ, OPEN_EXISTING);
    ASSERT_TRUE(file);
    BackgroundFlush flush(file.get(), kEvery);
    // Nothing is written through this handle; the count alone makes flushes due, and it stays
    // within the 3 MiB the file holds.
    flush.Written(2 * kEvery);
    // The failure comes out here and not from Written; a Status that holds a value is a failure.
    const Status failure = flush.Finish();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
}

TEST(BackgroundFlushTest, EndingWithoutFinishWaitsForTheRunningFlush) {
    TempFolder folder;
    const UniqueFile file = Open(folder.Path() + L"stopped.exe", GENERIC_WRITE, CREATE_NEW);
    ASSERT_TRUE(file);
    const std::string bytes(2 * kEvery, 'x');
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    // The temporary ends with this statement, so its destructor has run, without Finish, before
    // the file is read.
    BackgroundFlush(file.get(), kEvery).Written(bytes.size());
    EXPECT_TRUE(folder.Read(L"stopped.exe") == bytes);
}

}  // namespace
}  // namespace tarnwick
