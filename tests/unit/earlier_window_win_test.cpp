// Which open window a second start gives way to: the rule that compares two calls, and the
// request from another process, which is read as untrusted input.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/win/earlier_window.h"

namespace tarnwick {
namespace {

// Checks how a second start finds the open window it belongs to. These values stand for the open
// window's call throughout: they are compared with other calls directly, packed into a WM_COPYDATA
// request and unpacked again, and turned into a window property. The answer to a request is a
// CallMatch sent as a plain number, and a request that cannot be decoded gets the same answer as
// one for another application.
const CallValues kOpen{L"Beispiel Hersteller", L"Büro App", L"http://updates.example.com/app/",
                       L"Update.ini"};

TEST(EarlierWindowTest, CallsMatchAsWindowsComparesNames) {
    // Maker and application decide first, without regard to case. Only when both match do the
    // other two values count: the configuration file is compared without case, the URL exactly, so
    // a missing final slash is already a difference.
    const struct {
        const char* name;
        CallValues asked;
        CallMatch expected;
    } cases[] = {
        {"the same", kOpen, CallMatch::kSameCall},
        {"maker and application in other case",
         {L"BEISPIEL hersteller", L"BÜRO APP", kOpen.defaultUpdateUrl, kOpen.configFile},
         CallMatch::kSameCall},
        {"the configuration file in other case",
         {kOpen.maker, kOpen.application, kOpen.defaultUpdateUrl, L"UPDATE.INI"},
         CallMatch::kSameCall},
        {"another application",
         {kOpen.maker, L"Büro App 2", kOpen.defaultUpdateUrl, kOpen.configFile},
         CallMatch::kOtherApplication},
        {"another maker",
         {L"Beispiel", kOpen.application, kOpen.defaultUpdateUrl, kOpen.configFile},
         CallMatch::kOtherApplication},
        {"another configuration file",
         {kOpen.maker, kOpen.application, kOpen.defaultUpdateUrl, L"Update2.ini"},
         CallMatch::kOtherValues},
        {"the URL in other case",
         {kOpen.maker, kOpen.application, L"HTTP://updates.example.com/app/", kOpen.configFile},
         CallMatch::kOtherValues},
        {"the URL without its final slash",
         {kOpen.maker, kOpen.application, L"http://updates.example.com/app", kOpen.configFile},
         CallMatch::kOtherValues},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(MatchCall(kOpen, each.asked), each.expected) << each.name;
    }
    // Letter by letter, as the registry compares key names: no sharp s that equals "SS".
    const CallValues sharpS{L"Straße", L"Ωmega", L"u", L"u.ini"};
    EXPECT_EQ(MatchCall(sharpS, {L"STRASSE", L"Ωmega", L"u", L"u.ini"}),
              CallMatch::kOtherApplication);
    // Letters outside ASCII are folded one for one as well: Ω equals ω, and ß equals itself.
    EXPECT_EQ(MatchCall(sharpS, {L"straße", L"ωMEGA", L"u", L"U.INI"}), CallMatch::kSameCall);
}

COPYDATASTRUCT Request(const std::wstring& text, ULONG_PTR kind = kCallRequestKind) {
    COPYDATASTRUCT request{};
    request.dwData = kind;
    request.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    // The request borrows the string's buffer, so the string has to outlive each read of it. The
    // cast is needed because lpData is not const; nothing is written through it here.
    request.lpData = const_cast<wchar_t*>(text.data());
    return request;
}

TEST(EarlierWindowTest, ARequestComesThroughWhole) {
    const std::wstring text = EncodeCallRequest(kOpen);
    const COPYDATASTRUCT request = Request(text);
    const std::optional<CallValues> decoded = DecodeCallRequest(request);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->maker, kOpen.maker);
    EXPECT_EQ(decoded->application, kOpen.application);
    EXPECT_EQ(decoded->defaultUpdateUrl, kOpen.defaultUpdateUrl);
    EXPECT_EQ(decoded->configFile, kOpen.configFile);
    EXPECT_EQ(AnswerCallRequest(request, kOpen), static_cast<LRESULT>(CallMatch::kSameCall));
}

TEST(EarlierWindowTest, AMalformedRequestIsAnsweredAsAnotherApplication) {
    const std::wstring whole = EncodeCallRequest(kOpen);
    // The explicit lengths keep the embedded NULs; without them the string would end at the first
    // one. A valid request is four values, each closed by a NUL, so this one is well formed but a
    // value short.
    const std::wstring three(L"a\0b\0c\0", 6);
    const std::wstring five(L"a\0b\0c\0d\0e\0", 10);
    const std::wstring unterminated(L"a\0b\0c\0d", 7);
    // Four properly closed values, 40007 characters in all, so that nothing but the length can be
    // the reason for the refusal.
    const std::wstring tooLong = std::wstring(40000, L'x') + std::wstring(L"\0b\0c\0d\0", 7);
    const struct {
        const char* name;
        COPYDATASTRUCT request;
    } cases[] = {
        {"another kind of data", Request(whole, 1)},
        {"three values", Request(three)},
        {"five values", Request(five)},
        {"no final NUL", Request(unterminated)},
        {"longer than a command line", Request(tooLong)},
        {"empty", Request(std::wstring())},
        {"an odd number of bytes",
         [&] {
             COPYDATASTRUCT odd = Request(whole);
             // One byte less than whole UTF-16 units, so the size no longer divides by
             // sizeof(wchar_t).
             --odd.cbData;
             return odd;
         }()},
        {"no data",
         [&] {
             COPYDATASTRUCT none = Request(whole);
             // The size still announces the whole text, so a check of the size alone would let the
             // null pointer through.
             none.lpData = nullptr;
             return none;
         }()},
    };
    for (const auto& each : cases) {
        EXPECT_FALSE(DecodeCallRequest(each.request).has_value()) << each.name;
        EXPECT_EQ(AnswerCallRequest(each.request, kOpen),
                  static_cast<LRESULT>(CallMatch::kOtherApplication))
            << each.name;
    }
}

// A request over the bound, or of another kind, is refused before a byte of it is read: its
// data here lies on a page that may not be read at all.
TEST(EarlierWindowTest, ARequestOverTheBoundIsRefusedUnread) {
    // A read anywhere in these pages raises an access violation and ends the test program, so
    // merely getting through the loop shows that nothing was read.
    void* unreadable = VirtualAlloc(nullptr, 1 << 16, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(unreadable, nullptr);
    // The smallest size, 65538 bytes, is an even number, 32769 characters, so it is refused for
    // its length and not as an odd count of bytes.
    for (const DWORD size : {DWORD{2} << 20, DWORD{64} << 20, DWORD{65538}}) {
        COPYDATASTRUCT request{};
        request.dwData = kCallRequestKind;
        request.cbData = size;
        request.lpData = unreadable;
        EXPECT_FALSE(DecodeCallRequest(request).has_value()) << size;
        // Now the size is harmless, 8 bytes, and the kind alone has to stop the decoder before it
        // looks at the data.
        request.dwData = 1;
        request.cbData = 8;
        EXPECT_FALSE(DecodeCallRequest(request).has_value()) << "another kind";
    }
    VirtualFree(unreadable, 0, MEM_RELEASE);
}

// A hidden window of the test's own, destroyed with the test.
class TestWindow {
  public:
    // STATIC is a class the system registers itself, so the test needs no window procedure of its
    // own.
    TestWindow()
        : window_(CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr)) {}
    // A copy would destroy the same window a second time.
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    HWND get() const { return window_; }

  private:
    HWND window_;
};

// A window started as administrator lets a later start's request through.
TEST(EarlierWindowTest, TheWindowLetsRequestsOfLaterStartsThrough) {
    const TestWindow window;
    ASSERT_NE(window.get(), nullptr);
    // Only the call's success is checked; no message is sent to the window.
    EXPECT_TRUE(AcceptCallRequests(window.get()));
}

// The mark that tells a later start which application a window serves, without asking it:
// maker and application as Windows compares them, and nothing else.
TEST(EarlierWindowTest, TheApplicationMarkFollowsMakerAndApplication) {
    const auto markOf = [](const CallValues& call) {
        // Each call gets a fresh window, so equal marks can come only from equal values. The mark
        // is returned after its window is gone and serves as a number to compare, not as a handle
        // to use.
        const TestWindow window;
        MarkApplication(window.get(), call);
        const HANDLE mark = GetPropW(window.get(), L"Tarnwick.Application");
        RemoveApplicationMark(window.get());
        EXPECT_EQ(GetPropW(window.get(), L"Tarnwick.Application"), nullptr);
        return mark;
    };
    const HANDLE open = markOf(kOpen);
    EXPECT_NE(open, nullptr);
    // URL and configuration file differ here as well, and the mark must not notice.
    EXPECT_EQ(markOf({L"BEISPIEL hersteller", L"büro app", L"http://other/", L"Other.ini"}), open);
    EXPECT_NE(markOf({kOpen.maker, L"Büro App 2", kOpen.defaultUpdateUrl, kOpen.configFile}), open);
    // Joined with a blank, both pairs read "Beispiel Hersteller Büro App". The marks must still
    // differ, so the border between maker and application has to count.
    EXPECT_NE(
        markOf({L"Beispiel", L"Hersteller Büro App", kOpen.defaultUpdateUrl, kOpen.configFile}),
        open);
}

}  // namespace
}  // namespace tarnwick
