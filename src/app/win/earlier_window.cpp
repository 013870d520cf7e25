#include "app/win/earlier_window.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/win/control_ids.h"

namespace tarnwick {
namespace {

constexpr std::size_t kCallFields = 4;
// A command line holds at most 32767 characters: so do the four values together.
constexpr std::size_t kLongestRequest = 32768;
// How long a window of the application may take to answer: it answers at once when idle and
// while a command runs, but a loaded machine may keep it from doing so for a few seconds.
// One that the system already counts as hung is given up at once.
constexpr UINT kAnswerWait = 5000;
// A start holds the start lock from its search for an earlier window until its own window is
// visible: a moment, unless a window of its application is slow to answer, and then a start
// that gives up waiting asks that window itself. A lock that stays taken longer than 3 s is
// held by something else, another program say; waiting for it would only keep the
// administrator waiting, so the start goes on without it.
constexpr DWORD kLockWait = 3000;
constexpr wchar_t kStartLockName[] = L"Local\\Tarnwick.Start";
constexpr wchar_t kApplicationMark[] = L"Tarnwick.Application";

bool SameName(const std::wstring& first, const std::wstring& second) {
    return CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

bool IsTarnwickWindow(HWND window) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, static_cast<int>(std::size(className)));
    return std::wstring_view(className) == controls::kWindowClass;
}

// Maker and application folded as MatchCall compares them, hashed (64-bit FNV-1a). Two
// applications of equal marks are told apart by asking.
std::uint64_t ApplicationMarkOf(const CallValues& call) {
    std::wstring key = call.maker + L'\0' + call.application;
    if (!key.empty()) {
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.data(),
                      static_cast<int>(key.size()), key.data(), static_cast<int>(key.size()),
                      nullptr, nullptr, 0);
    }
    std::uint64_t hash = 14695981039346656037ULL;
    for (const wchar_t unit : key) {
        hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ULL;
    }
    // A window without a mark reads as 0.
    return hash == 0 ? 1 : hash;
}

std::optional<CallMatch> AskWindow(HWND window, const std::wstring& request) {
    COPYDATASTRUCT data{};
    data.dwData = kCallRequestKind;
    data.cbData = static_cast<DWORD>(request.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(request.data());
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, kAnswerWait, &answer) == 0) {
        return std::nullopt;
    }
    switch (answer) {
        case static_cast<DWORD_PTR>(CallMatch::kSameCall):
            return CallMatch::kSameCall;
        case static_cast<DWORD_PTR>(CallMatch::kOtherValues):
            return CallMatch::kOtherValues;
        default:
            return CallMatch::kOtherApplication;
    }
}

}  // namespace

CallMatch MatchCall(const CallValues& open, const CallValues& asked) {
    if (!SameName(open.maker, asked.maker) || !SameName(open.application, asked.application)) {
        return CallMatch::kOtherApplication;
    }
    const bool sameValues = SameName(open.configFile, asked.configFile) &&
                            open.defaultUpdateUrl == asked.defaultUpdateUrl;
    return sameValues ? CallMatch::kSameCall : CallMatch::kOtherValues;
}

std::wstring EncodeCallRequest(const CallValues& call) {
    std::wstring request;
    for (const std::wstring* value :
         {&call.maker, &call.application, &call.defaultUpdateUrl, &call.configFile}) {
        request += *value;
        request += L'\0';
    }
    return request;
}

std::optional<CallValues> DecodeCallRequest(const COPYDATASTRUCT& request) {
    const std::size_t size = request.cbData;
    if (request.dwData != kCallRequestKind || request.lpData == nullptr || size == 0 ||
        size % sizeof(wchar_t) != 0 || size / sizeof(wchar_t) > kLongestRequest) {
        return std::nullopt;
    }
    // Copied first: the bytes belong to another process and are read once.
    std::wstring text(size / sizeof(wchar_t), L'\0');
    std::copy_n(static_cast<const unsigned char*>(request.lpData), size,
                reinterpret_cast<unsigned char*>(text.data()));
    if (text.back() != L'\0' ||
        static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\0')) != kCallFields) {
        return std::nullopt;
    }
    std::vector<std::wstring> fields;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(L'\0', start);
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return CallValues{fields[0], fields[1], fields[2], fields[3]};
}

LRESULT AnswerCallRequest(const COPYDATASTRUCT& request, const CallValues& own) {
    const std::optional<CallValues> asked = DecodeCallRequest(request);
    if (!asked) return static_cast<LRESULT>(CallMatch::kOtherApplication);
    return static_cast<LRESULT>(MatchCall(own, *asked));
}

void MarkApplication(HWND window, const CallValues& call) {
    SetPropW(window, kApplicationMark,
             reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(ApplicationMarkOf(call))));
}

void RemoveApplicationMark(HWND window) { RemovePropW(window, kApplicationMark); }

bool AcceptCallRequests(HWND window) {
    return ChangeWindowMessageFilterEx(window, WM_COPYDATA, MSGFLT_ALLOW, nullptr) != FALSE;
}

EarlierWindow FindEarlierWindow(HWND self, const CallValues& call) {
    struct Candidates {
        HWND self;
        HANDLE mark;
        std::vector<HWND> windows;
    } candidates{
        self, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(ApplicationMarkOf(call))), {}};
    // Only visible windows have passed their own start; a hidden one is still starting and
    // does not answer while it waits for the start lock.
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& found = *reinterpret_cast<Candidates*>(parameter);
            if (window != found.self && IsWindowVisible(window) && IsTarnwickWindow(window) &&
                GetPropW(window, kApplicationMark) == found.mark) {
                found.windows.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&candidates));
    const std::wstring request = EncodeCallRequest(call);
    EarlierWindow silent;
    for (HWND window : candidates.windows) {
        const std::optional<CallMatch> match = AskWindow(window, request);
        if (!match) {
            silent = {window, CallMatch::kOtherApplication, false};
        } else if (*match != CallMatch::kOtherApplication) {
            return {window, *match};
        }
    }
    return silent;
}

void ActivateEarlierWindow(HWND window) {
    // While a message box, the picker or the progress window is open the window itself is
    // disabled: keys would reach none of them if it were made the foreground. The restore
    // does not activate, which would make the disabled window the last active one.
    const HWND front = GetLastActivePopup(window);
    if (IsIconic(window)) ShowWindow(window, SW_SHOWNOACTIVATE);
    SetForegroundWindow(front);
}

StartLock::StartLock() : mutex_(CreateMutexW(nullptr, FALSE, kStartLockName)) {
    if (!mutex_) return;
    // An abandoned lock was held by a start that ended on the way: it is free now. A lock that
    // stays taken does not keep Tarnwick from starting; the start goes on without it.
    const DWORD waited = WaitForSingleObject(mutex_.get(), kLockWait);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void StartLock::Release() {
    if (held_) ReleaseMutex(mutex_.get());
    held_ = false;
}

}  // namespace tarnwick
