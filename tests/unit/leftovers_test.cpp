// The temporary files that killed runs leave: which names count, and what the next run
// removes or leaves alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "server/staged_file.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

struct NameCase {
    const wchar_t* name;
    bool isLeftover;
};

TEST(LeftoverNameTest, OnlyTheStemEightAsciiHexDigitsAndTheExtensionCount) {
    const NameCase cases[] = {
        {L"~tarnwick00c0ffee.tmp", true},
        {L"~tarnwick0123ABCD.tmp", true},
        {L"~tarnwickffffffff.tmp", true},
        {L"~tarnwick\xFF10\xFF11\xFF12\xFF13\xFF14\xFF15\xFF16\xFF17.tmp", false},  // full width
        {L"~tarnwick\x0660\x0661\x0662\x0663\x0664\x0665\x0666\x0667.tmp", false},  // Arabic
        {L"~tarnwick0123456g.tmp", false},
        {L"~tarnwick0123456.tmp", false},
        {L"~tarnwick012345678.tmp", false},
        {L"~tarnwick0123 567.tmp", false},
        {L"~tarnwick01234567.TMP", false},
        {L"~Tarnwick01234567.tmp", false},
        {L"~tarnwick01234567.tmp.txt", false},
        {L"x~tarnwick01234567.tmp", false},
        {L"~tarnwick.lock", false},
        {L"", false},
    };
    for (const NameCase& test : cases) {
        EXPECT_EQ(IsTemporaryName(test.name), test.isLeftover)
            << ::testing::PrintToString(std::wstring(test.name));
    }
}

TEST(LeftoversTest, TheNextRunRemovesReadOnlyLeftoversAndNothingElse) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    folder.Write(L"~tarnwick00c0ffee.tmp", "killed run");
    folder.Write(L"~tarnwick0000beef.tmp", "killed run, read-only");
    folder.SetReadOnly(L"~tarnwick0000beef.tmp", true);
    folder.Write(L"~tarnwick\xFF10\xFF11\xFF12\xFF13\xFF14\xFF15\xFF16\xFF17.tmp", "not ours");
    folder.Write(L"~tarnwick.lock.tmp", "not ours");
    auto staying = RemoveLeftovers(*files, folder.Path());
    ASSERT_TRUE(staying.ok());
    EXPECT_TRUE(staying.value().empty());
    EXPECT_EQ(folder.Listing(),
              L"~tarnwick.lock.tmp ~tarnwick\xFF10\xFF11\xFF12\xFF13\xFF14\xFF15\xFF16\xFF17.tmp");
}

#ifndef _WIN32
// A link under a leftover's or the lock's name leads outside the folder: it is neither
// followed nor removed, and the file it leads to stays. (Under Wine the end-to-end tests
// make such links from the Linux side.)
TEST(LeftoversTest, ALinkUnderAnOwnNameIsLeftAloneAndItsTargetStays) {
    TempFolder folder;
    TempFolder outside;
    outside.Write(L"secret.txt", "outside");
    auto files = CreateSystemFileSystem();
    for (const wchar_t* name : {L"~tarnwick00c0ffee.tmp", L"~tarnwick.lock"}) {
        std::filesystem::create_symlink(outside.Native(L"secret.txt"), folder.Native(name));
    }
    EXPECT_TRUE(RemoveLeftovers(*files, folder.Path()).ok());
    auto lock = files->TryLock(folder.Path() + L"~tarnwick.lock");
    ASSERT_FALSE(lock.ok());
    EXPECT_EQ(lock.error().code, own_error::kNotAFile);
    for (const wchar_t* name : {L"~tarnwick00c0ffee.tmp", L"~tarnwick.lock"}) {
        EXPECT_EQ(files->CheckOwnFile(folder.Path() + name, OwnFileUse::kRemoval)->code,
                  own_error::kNotAFile);
        EXPECT_TRUE(std::filesystem::is_symlink(folder.Native(name)));
    }
    EXPECT_EQ(outside.Read(L"secret.txt"), "outside");
}
#endif

}  // namespace
}  // namespace tarnwick
