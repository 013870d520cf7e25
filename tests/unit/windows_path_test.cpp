// The rules for names and folders that come from outside.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/windows_path.h"
#include "server/target_folder.h"

namespace tarnwick {
namespace {

// Names that only resemble a device name, such as COM10 or CONSOLE.exe, pass; the device names
// themselves are refused in either case, with an extension and with a blank before the dot.
TEST(PlainFileNameTest, OnlyANameInItsFolderPasses) {
    for (const wchar_t* name : {L"setup.exe", L"Setup 2.1.exe", L"ü-update.exe", L"a", L".hidden",
                                L"CONSOLE.exe", L"COM10", L"LPT", L"nul-x.exe", L"~tarnwick.exe"}) {
        EXPECT_TRUE(IsPlainFileName(name)) << ::testing::PrintToString(std::wstring(name));
    }
    // Strings rather than pointers, because one name holds a null character: with its length of 10
    // given, the part after the null is kept, where a pointer would end at "set". The last name is
    // one character over the 255 that a file name may have.
    const std::wstring refused[] = {
        L"",
        L"..\\..\\evil.exe",
        L"sub\\setup.exe",
        L"sub/setup.exe",
        L"C:setup.exe",
        L"setup.exe:stream",
        L".",
        L"..",
        L"setup.exe.",
        L"setup.exe ",
        std::wstring(L"set\0up.exe", 10),
        L"tab\there",
        L"a*b",
        L"a?b",
        L"a\"b",
        L"a<b",
        L"a|b",
        L"CON",
        L"con",
        L"NUL.exe",
        L"nul .txt",
        L"AUX",
        L"PRN",
        L"COM1",
        L"lpt9.ini",
        L"COM\u00B9",
        L"CONIN$",
        std::wstring(256, L'a'),
    };
    for (const std::wstring& name : refused) {
        EXPECT_FALSE(IsPlainFileName(name)) << ::testing::PrintToString(name);
    }
}

// Case is ignored beyond ASCII too, as with Ü and ü, but the whole name has to match: a name that
// is only the beginning of the other differs.
TEST(PlainFileNameTest, NamesCompareAsWindowsDoes) {
    EXPECT_TRUE(IsSameFileName(L"update.ini", L"UPDATE.INI"));
    EXPECT_TRUE(IsSameFileName(L"Übersicht.ini", L"übersicht.ini"));
    EXPECT_FALSE(IsSameFileName(L"update.ini", L"update.in"));
}

TEST(FullPathTest, DriveOrServerAndShare) {
    // Slashes count as backslashes, the drive letter may be in either case, and the long-path
    // prefix is accepted before a drive or a share.
    for (const wchar_t* path :
         {L"C:\\", L"z:\\Updates\\App\\", L"C:/Updates", L"\\\\Server\\Freigabe\\",
          L"\\\\Server\\Freigabe\\Updates\\", L"//Server/Freigabe", L"\\\\?\\C:\\Updates\\",
          L"\\\\?\\UNC\\Server\\Freigabe\\"}) {
        EXPECT_TRUE(IsFullWindowsPath(path)) << ::testing::PrintToString(std::wstring(path));
    }
    // Some of these depend on a current folder or drive, such as "Z:out\" and "\tmp\x\"; others
    // lack a server or share name, or lead to devices through "\\.\".
    for (const wchar_t* path :
         {L"", L"\\", L"out\\", L"..\\target\\", L"Z:out\\", L"C:", L"\\tmp\\x\\", L"/tmp/x/",
          L"\\\\", L"\\\\Server\\", L"\\\\Server", L"\\\\Server\\\\Freigabe", L"\\\\.\\C:\\x\\",
          L"\\\\.\\NUL\\", L"\\\\?\\", L"\\\\?\\UNC\\Server\\", L"1:\\x"}) {
        EXPECT_FALSE(IsFullWindowsPath(path)) << ::testing::PrintToString(std::wstring(path));
    }
}

// Blanks around the text and then one pair of quotes are taken off, slashes turned, dot parts
// resolved and one backslash put at the end. A single quote without its partner stays, and so does
// a relative folder, as nothing here makes it absolute.
TEST(NormalizeFolderTest, AsTypedPastedOrPassed) {
    const struct {
        const wchar_t* typed;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Updates", L"C:\\Updates\\"},
        {L"C:\\Updates\\", L"C:\\Updates\\"},
        {L"C:\\Updates\\\\\\", L"C:\\Updates\\"},
        {L"Z:/tmp/target/", L"Z:\\tmp\\target\\"},
        {L"\"Z:\\Updates\\App\"", L"Z:\\Updates\\App\\"},
        {L"  \"\\\\Server\\Freigabe\"\t", L"\\\\Server\\Freigabe\\"},
        {L" \tC:\\Updates \t", L"C:\\Updates\\"},
        {L"C:\\Mein Ordner", L"C:\\Mein Ordner\\"},
        {L"C:", L"C:\\"},
        {L"C:\\", L"C:\\"},
        {L"out", L"out\\"},
        {L"\"C:\\x", L"\"C:\\x\\"},
        {L"", L"\\"},
        {L"   ", L"\\"},
        {L"\"\"", L"\\"},
        {L"\\", L"\\"},
        {L"\\\\", L"\\\\"},
        {L"//", L"\\\\"},
        {L"C:\\target.", L"C:\\target\\"},
        {L"C:\\a. \\b..\\", L"C:\\a\\b\\"},
        {L"\\\\?\\C:\\Updates", L"C:\\Updates\\"},
        {L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x\\"},
        {L"//?/unc/server/share", L"\\\\server\\share\\"},
        {L"C:\\x\\..\\y\\.\\z", L"C:\\y\\z\\"},
        {L"C:\\x\\\\y", L"C:\\x\\y\\"},
        {L"target.", L"target\\"},
        {L".", L".\\"},
        {L"..", L"..\\"},
        {L"...", L"...\\"},
    };
    // Empty text and a lone backslash both give "\", so the result no longer tells whether a
    // folder was entered; IsBlankFolder answers that from the typed text.
    for (const auto& sample : cases) {
        EXPECT_EQ(NormalizeFolder(sample.typed), sample.folder)
            << ::testing::PrintToString(std::wstring(sample.typed));
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(NormalizeFolderTest, BlanksAndQuotesAloneAreNoFolder) {
    // The last sample has its blank inside the quotes, so blanks have to be ignored on both sides
    // of them.
    for (const wchar_t* typed : {L"", L" ", L"\t", L"   \t ", L"\"\"", L" \" \" "}) {
        EXPECT_TRUE(IsBlankFolder(typed)) << ::testing::PrintToString(std::wstring(typed));
    }
    // One character other than a blank or a quote is enough, even a dot or a backslash.
    for (const wchar_t* typed : {L".", L"\\", L"\" a\"", L"C:"}) {
        EXPECT_FALSE(IsBlankFolder(typed)) << ::testing::PrintToString(std::wstring(typed));
    }
}

TEST(ResolveRootedPathTest, AsWindowsOpensIt) {
    // Here nullopt stands for a path without a full root or with a character no name may have, in
    // contrast to NormalizeFolder, which hands such text back.
    const struct {
        const wchar_t* path;
        std::optional<std::wstring> resolved;
    } cases[] = {
        {L"C:\\Updates\\App\\", L"C:\\Updates\\App\\"},
        {L"C:\\Updates\\update.xml", L"C:\\Updates\\update.xml"},
        {L"C:/Updates//App/./x/../", L"C:\\Updates\\App\\"},
        {L"C:\\Updates\\App\\..\\..\\..\\Other", L"C:\\Other"},
        {L"C:\\Updates\\App\\..", L"C:\\Updates\\"},
        {L"C:\\Updates. . \\App. \\", L"C:\\Updates\\App\\"},
        {L"\\\\srv\\Software Updates\\App\\", L"\\\\srv\\Software Updates\\App\\"},
        {L"\\\\srv\\share\\..\\other\\", L"\\\\srv\\share\\other\\"},
        {L"\\\\?\\C:\\x\\", L"C:\\x\\"},
        {L"\\\\?\\UNC\\srv\\share\\x", L"\\\\srv\\share\\x"},
        {L"\\\\srv\\share", L"\\\\srv\\share\\"},
        {L"\\\\.\\C:\\x\\", std::nullopt},
        {L"\\\\srv", std::nullopt},
        {L"\\\\srv\\\\share", std::nullopt},
        {L"relative\\x", std::nullopt},
        {L"C:relative", std::nullopt},
        {L"C:\\a*b\\", std::nullopt},
        {L"C:\\a\\b:c", std::nullopt},
        {L"C:\\a\\b\tc", std::nullopt},
        {L"C:\\a\\b\"", std::nullopt},
    };
    for (const auto& sample : cases) {
        EXPECT_EQ(ResolveRootedPath(sample.path), sample.resolved)
            << ::testing::PrintToString(std::wstring(sample.path));
    }
}

// A folder of `length` characters below `root`, of parts of up to 200 characters.
std::wstring LongFolder(const std::wstring& root, std::size_t length) {
    std::wstring folder = root;
    while (folder.size() < length) {
        // One character is kept back for the backslash. The loop condition holds folder.size()
        // below length, so the subtraction cannot wrap. From "C:\" to 300, the parts are 200 and
        // 95 characters: 3 + 201 + 96 = 300.
        const std::size_t part = std::min<std::size_t>(200, length - folder.size() - 1);
        // With a single character left to fill, part is 0; the minimum of 1 avoids an empty part,
        // and the folder then ends one character over the length.
        folder += std::wstring(std::max<std::size_t>(part, 1), L'a') + L'\\';
    }
    return folder;
}

TEST(PathForFileCallsTest, APathWindowsAcceptsWhateverItsLength) {
    const std::wstring drive = LongFolder(L"C:\\", 300);
    const std::wstring share = LongFolder(L"\\\\srv\\share\\", 1000);
    const std::wstring longest = LongFolder(L"C:\\", 32000);
    // The limit lies between two of the cases: "C:\" with 244 letters, 247 characters in all,
    // stays as it is, and with 245 letters it gets the prefix. Windows does not resolve slashes or
    // dot parts behind that prefix, so they have to be gone before it is added. For a share, the
    // prefix takes the place of the two leading backslashes, hence substr(2).
    const struct {
        std::wstring folder;
        std::wstring rest;
        std::wstring expected;
    } cases[] = {
        // Up to the longest plain path: as it stands, for Windows to resolve.
        {L"C:\\Updates\\", L"update.ini", L"C:\\Updates\\update.ini"},
        {L"C:/Updates/../x/", L"a.ini", L"C:/Updates/../x/a.ini"},
        {std::wstring(L"C:\\") + std::wstring(244, L'a'), L"", L"C:\\" + std::wstring(244, L'a')},
        // Beyond: the prefix in front of the full path, resolved as Windows would.
        {std::wstring(L"C:\\") + std::wstring(245, L'a'), L"",
         L"\\\\?\\C:\\" + std::wstring(245, L'a')},
        {drive, L"Dummy.txt", L"\\\\?\\" + drive + L"Dummy.txt"},
        {share, L"~tarnwick.lock", L"\\\\?\\UNC\\" + share.substr(2) + L"~tarnwick.lock"},
        {longest, L"~tarnwick*.tmp", L"\\\\?\\" + longest + L"~tarnwick*.tmp"},
        {L"C:/x/./y//..\\" + drive.substr(3) + L"z. \\", L"a.ini",
         L"\\\\?\\C:\\x\\" + drive.substr(3) + L"z\\a.ini"},
        {L"//srv/share/" + drive.substr(3), L"", L"\\\\?\\UNC\\srv\\share\\" + drive.substr(3)},
        // A prefix of its own, no root, or a name no file has: as it stands, to fail as it
        // would.
        {L"\\\\?\\" + drive, L"a", L"\\\\?\\" + drive + L"a"},
        {L"\\\\.\\" + drive, L"a", L"\\\\.\\" + drive + L"a"},
        {drive.substr(3), L"a", drive.substr(3) + L"a"},
        {L"C:" + drive.substr(3), L"a", L"C:" + drive.substr(3) + L"a"},
        {drive + L"a\"b\\", L"a", drive + L"a\"b\\a"},
    };
    for (const auto& sample : cases) {
        // The first 40 characters identify the case; the longest folder would fill the output with
        // 32000.
        EXPECT_EQ(PathForFileCalls(sample.folder, sample.rest), sample.expected)
            << ::testing::PrintToString(sample.folder.substr(0, 40));
    }
    // The form with one argument has to give the same result as a folder and a name passed
    // separately.
    EXPECT_EQ(PathForFileCalls(drive + L"update.ini"), L"\\\\?\\" + drive + L"update.ini")
        << "a whole path in one";
}

TEST(PossiblePathTest, ANameNothingCanHaveIsNoPath) {
    // Relative and rootless paths pass here, unlike in IsFullWindowsPath, as only the characters
    // and the length count. The question mark of the long-path prefix and the colon after a drive
    // letter are allowed in those places alone.
    for (const std::wstring& path :
         {std::wstring(L"C:\\Updates\\"), std::wstring(L"\\\\srv\\share\\x\\"),
          std::wstring(L"\\\\?\\C:\\x\\"), std::wstring(L"\\tmp\\x\\"),
          std::wstring(L"relative\\x"), std::wstring(L"C:relative"), LongFolder(L"C:\\", 32000)}) {
        EXPECT_TRUE(IsPossiblePath(path)) << ::testing::PrintToString(path.substr(0, 40));
    }
    // Control characters, wildcards and a colon further along are refused, with or without a root.
    // The last path has legal names but, at 32800 characters, exceeds the 32767 that Windows can
    // take, while the 32000 above stay below it.
    for (const std::wstring& path :
         {std::wstring(L"C:\\a\"b\\"), std::wstring(L"C:\\a\rb\\"),
          std::wstring(L"C:\\Updates\r\n\\"), std::wstring(L"C:\\a\x01\\"),
          std::wstring(L"C:\\a|b\\"), std::wstring(L"C:\\a*\\"), std::wstring(L"C:\\a\\b:c\\"),
          std::wstring(L"\\\\srv\\sh<are\\"), std::wstring(L"\\tmp\\a\"b\\"),
          std::wstring(L"rel\\a?b"), LongFolder(L"C:\\", 32800)}) {
        EXPECT_FALSE(IsPossiblePath(path)) << ::testing::PrintToString(path.substr(0, 40));
    }
}

}  // namespace
}  // namespace tarnwick
