// The folder field: a folder dragged onto it, a path as long as Windows allows, and the
// reason why set-up is off for a screen reader.
#include <oleacc.h>

#include <algorithm>
#include <vector>

#include "app/win/control_ids.h"
#include "e2e/scenario.h"
#include "e2e/shares.h"
#include "e2e/tool_run.h"
#include "platform/unique_handle_win.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

constexpr std::size_t kLongestPath = 32767;

class FolderFieldTest : public Scenario {};

struct DropCase {
    const char* name;
    // The items dropped, given the target folder (without its final "\") and another one.
    std::vector<std::wstring> (*items)(const std::wstring& target, const std::wstring& other);
};

const DropCase kDrops[] = {
    {"AFolder", [](const std::wstring& target,
                   const std::wstring&) { return std::vector<std::wstring>{target}; }},
    {"AFileGivesItsFolder",
     [](const std::wstring& target, const std::wstring&) {
         return std::vector<std::wstring>{target + L"\\readme.txt"};
     }},
    {"AFileAndAFolderGiveTheFolder",
     [](const std::wstring& target, const std::wstring& other) {
         return std::vector<std::wstring>{other + L"\\DemoSetup.exe", target};
     }},
    {"TwoFoldersGiveTheFirst",
     [](const std::wstring& target, const std::wstring& other) {
         return std::vector<std::wstring>{target, other};
     }},
};

class DropTest : public FolderFieldTest, public ::testing::WithParamInterface<DropCase> {};

// The dropped folder goes into the field as if typed: the probe checks it and set-up follows.
TEST_P(DropTest, TheFieldTakesTheDroppedFolder) {
    target_.Write(L"readme.txt", "a file in the target folder");
    auto process = StartWindow();
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, false));
    const std::wstring program = program_.Path().substr(0, program_.Path().size() - 1);
    process->DropOnto(kTxtUpdateFolder, GetParam().items(TypedTarget(), program));
    EXPECT_TRUE(Eventually([&] { return process->Text(kTxtUpdateFolder) == TypedTarget(); }))
        << Utf8(process->Text(kTxtUpdateFolder));
    EXPECT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Items, DropTest, ::testing::ValuesIn(kDrops),
                         [](const auto& each) { return std::string(each.param.name); });

// While a command runs, a drop changes nothing: the run writes into the folder it started
// with, and the field still shows that one afterwards.
TEST_F(FolderFieldTest, NothingDroppedIsTakenWhileACommandRuns) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const testing::TempFolder slowTarget(*slow);
    auto process = StartWindow();
    program_.Write(kInstallerName, std::string(16 << 20, 'K'));
    process->Type(kTxtUpdateFolder, slowTarget.Path());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdSetup);
    ASSERT_NE(process->WaitForProgressWindow(), nullptr);
    process->DropOnto(kTxtUpdateFolder, {TypedTarget()});
    EXPECT_EQ(process->ExpectMessageBox().text,
              L"Der (lokale) Update-Server wurde erfolgreich festgelegt!");
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), slowTarget.Path());
    EXPECT_EQ(target_.Listing(), L"");
}

// Another program may post the window the notice that a drop named a folder, with anything
// in it: the notice carries nothing the window would read, and the window stays as it was.
// A real drop afterwards still arrives.
TEST_F(FolderFieldTest, ADropNoticeOfAnotherProgramCarriesNothing) {
    auto process = StartWindow();
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, false));
    const std::wstring before = process->Text(kTxtUpdateFolder);
    for (const LPARAM carried : {LPARAM{0x1234560}, LPARAM{-1}, LPARAM{0}}) {
        PostMessageW(process->Window(), kFolderDroppedMessage, 0, carried);
    }
    DWORD_PTR answer = 0;
    EXPECT_NE(
        SendMessageTimeoutW(process->Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
    ASSERT_FALSE(process->HasEnded());
    EXPECT_EQ(process->Text(kTxtUpdateFolder), before);
    process->DropOnto(kTxtUpdateFolder, {TypedTarget()});
    EXPECT_TRUE(Eventually([&] { return process->Text(kTxtUpdateFolder) == TypedTarget(); }))
        << Utf8(process->Text(kTxtUpdateFolder));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

// Puts `text` on the clipboard.
void PutOnClipboard(const std::wstring& text) {
    ASSERT_TRUE(Eventually([] { return OpenClipboard(nullptr) != FALSE; }));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    CloseClipboard();
}

// A path as long as Windows allows goes into the field whole; a longer paste is refused, not
// cut to what fits.
TEST_F(FolderFieldTest, APasteTakesAWholeLongPathOrNothing) {
    auto process = StartWindow();
    const std::wstring start = L"\\\\?\\" + TypedTarget() + L"\\";
    const auto pathOf = [&](std::size_t length) {
        return start + std::wstring(length - start.size(), L'a');
    };
    const struct {
        std::size_t length;
        bool taken;
    } pastes[] = {{32000, true}, {kLongestPath, true}, {kLongestPath + 1, false}, {40000, false}};
    for (const auto& paste : pastes) {
        process->Type(kTxtUpdateFolder, L"");
        PutOnClipboard(pathOf(paste.length));
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(process->Control(kTxtUpdateFolder), WM_PASTE, 0, 0, SMTO_ABORTIFHUNG,
                            30000, &ignored);
        const std::size_t shown = static_cast<std::size_t>(
            SendMessageW(process->Control(kTxtUpdateFolder), WM_GETTEXTLENGTH, 0, 0));
        EXPECT_EQ(shown, paste.taken ? paste.length : 0) << paste.length << " characters";
    }
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

// The field's accessible description, read as a screen reader reads it.
std::wstring AccessibleDescription(HWND field) {
    UniqueCom<IAccessible> accessible;
    if (FAILED(AccessibleObjectFromWindow(field, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible), accessible.put_void()))) {
        return L"(no accessible object)";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR description = nullptr;
    if (accessible->get_accDescription(self, &description) != S_OK || description == nullptr) {
        return L"";
    }
    std::wstring text(description, SysStringLen(description));
    SysFreeString(description);
    return text;
}

class ComApartment {
  public:
    ComApartment() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (initialized_) CoUninitialize();
    }

  private:
    bool initialized_;
};

// The reason why set-up is off is the field's description; a folder that passes clears it.
TEST_F(FolderFieldTest, AScreenReaderReadsWhySetUpIsOff) {
    const ComApartment apartment;
    auto process = StartWindow();
    const HWND field = process->Control(kTxtUpdateFolder);
    process->Type(kTxtUpdateFolder, TypedTarget() + L"\\missing");
    EXPECT_TRUE(Eventually([&] {
        return AccessibleDescription(field) == Reason(ERROR_PATH_NOT_FOUND);
    })) << Utf8(AccessibleDescription(field));
    process->Type(kTxtUpdateFolder, TypedTarget());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    EXPECT_TRUE(Eventually([&] { return AccessibleDescription(field).empty(); }))
        << Utf8(AccessibleDescription(field));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
}

}  // namespace
}  // namespace tarnwick::e2e
