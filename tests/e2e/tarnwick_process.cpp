/*
 * Starts a program as a child process and drives its window from outside, the way a user would.
 * Windows are found by process id and window class, then read and operated through window
 * messages. WaitForWindow has to come first, because it stores the main window in which controls
 * are looked up and to which keys fall back. Texts are sent with a time limit, since the result is
 * needed on return. Clicks and keys are only posted, and their effects are awaited by polling.
 */
#include "e2e/tarnwick_process.h"

#include "app/win/control_ids.h"

#include <shlobj.h>

#include <cstring>
#include <vector>

namespace tarnwick::e2e {

// Nothing is put in place of a removed break, so L"one\r\ntwo" becomes L"onetwo".
std::wstring WithoutLineBreaks(const std::wstring& text) {
    std::wstring joined;
    for (wchar_t character : text) {
        if (character != L'\n' && character != L'\r') joined += character;
    }
    return joined;
}
namespace {

// The system's class for dialogs, message boxes included, so another visible dialog of the process
// matches as well.
constexpr wchar_t kDialogClass[] = L"#32770";
constexpr DWORD kExitWait = 30000;
// A window answers a message at once when idle; the limit only keeps a hung program from
// hanging the driver, so it is as generous as the other waits.
constexpr UINT kMessageWait = 30000;

// Sends WM_GETTEXT itself because GetWindowText does not fetch the text of a control in another
// process. The zeroed buffer makes a timeout read as empty text; more than 4095 characters are cut
// off.
std::wstring WindowText(HWND window) {
    wchar_t text[4096] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, kMessageWait, nullptr);
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    // Also visits nested children. The lambda captures nothing, so that it converts to the plain
    // callback, and gets the list through the LPARAM.
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// Reads a bitmap selected into `context` as top-down 32-bit pixels.
std::vector<DWORD> Pixels(HDC context, HBITMAP bitmap, int width, int height) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    // A negative height asks for the top row first, so the first pixel is the top left corner.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height);
    GetDIBits(context, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format,
              DIB_RGB_COLORS);
    // The fourth byte carries no colour and may hold anything; left in, it could make equal
    // colours compare as different.
    for (DWORD& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

// Draws on a bitmap of the given size and returns its pixels; `paint` gets the context.
template <typename Paint>
std::vector<DWORD> Render(int width, int height, Paint paint) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen, not the memory context: a new memory context holds a monochrome
    // bitmap, and a bitmap matching that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    paint(memory, screen);
    // GetDIBits requires a bitmap that is selected into no context, and a selected one cannot be
    // deleted, so this comes before both.
    SelectObject(memory, previous);
    std::vector<DWORD> pixels = Pixels(memory, bitmap, width, height);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Tells which of the system's icons a message box shows by comparing what is on the screen
// with each candidate drawn on the same background. Icon handles of another process cannot
// be read, but their pixels on the screen can.
BoxIcon IdentifyIcon(HWND iconControl) {
    RECT area{};
    GetClientRect(iconControl, &area);
    POINT origin{0, 0};
    ClientToScreen(iconControl, &origin);
    const int width = area.right;
    const int height = area.bottom;
    // Keeps the pixel list from being empty, which front() below relies on.
    if (width <= 0 || height <= 0) return BoxIcon::kNone;
    const std::vector<DWORD> shown = Render(width, height, [&](HDC memory, HDC screen) {
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    });
    // Takes the top left pixel for the background, which holds as long as the icon leaves that
    // corner transparent.
    const DWORD background = shown.front();
    const struct {
        const wchar_t* resource;
        BoxIcon icon;
    } candidates[] = {{IDI_HAND, BoxIcon::kCritical},
                      {IDI_ASTERISK, BoxIcon::kInformation},
                      {IDI_EXCLAMATION, BoxIcon::kExclamation}};
    BoxIcon best = BoxIcon::kUnknown;
    // For a 32 by 32 icon this is 1024 / 20 = 51, so at most 50 pixels may differ. The limit drops
    // with each better candidate; if none gets below it, the result stays kUnknown.
    std::size_t fewestDifferences = shown.size() / 20;  // a match differs in under 5 %
    for (const auto& candidate : candidates) {
        // Loaded at the control's size so that both pixel lists have the same length. Shared icons
        // belong to the system and must not be destroyed here.
        HICON icon = static_cast<HICON>(
            LoadImageW(nullptr, candidate.resource, IMAGE_ICON, width, height, LR_SHARED));
        const std::vector<DWORD> drawn = Render(width, height, [&](HDC memory, HDC) {
            // A pixel has blue in its low byte, a COLORREF has red there, hence the swapped
            // getters: for 0xF0E0D0, GetBValue yields the red 0xF0.
            HBRUSH brush = CreateSolidBrush(
                RGB(GetBValue(background), GetGValue(background), GetRValue(background)));
            const RECT all{0, 0, width, height};
            FillRect(memory, &all, brush);
            DeleteObject(brush);
            DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
        });
        std::size_t differences = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) differences += shown[i] != drawn[i];
        if (differences < fewestDifferences) {
            fewestDifferences = differences;
            best = candidate.icon;
        }
    }
    return best;
}

}  // namespace

// The quotes keep a path with blanks together as one argument. The arguments are appended as
// given, so any quoting inside them is up to the caller.
TarnwickProcess::TarnwickProcess(const std::wstring& exe, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    child_ = StartChildProcess(exe.c_str(), commandLine, false, 0, startup);
}

// Ends a program that a failed test left running. TerminateProcess returns before the process is
// gone, hence the wait for it to let go of its files.
TarnwickProcess::~TarnwickProcess() {
    if (HasEnded()) return;
    TerminateProcess(child_.process.get(), 99);
    WaitForSingleObject(child_.process.get(), kExitWait);
}

// Waiting with a zero timeout only asks for the state. A missing process counts as ended, which
// also stops the polling loops that check this.
bool TarnwickProcess::HasEnded() const {
    return !child_.process || WaitForSingleObject(child_.process.get(), 0) == WAIT_OBJECT_0;
}

// Returns the first match, or null. Hidden windows are passed over, so a result means the window
// is shown, not merely created; returning FALSE stops the search.
HWND TarnwickProcess::FindTopLevel(const wchar_t* className) const {
    struct Search {
        DWORD processId;
        const wchar_t* className;
        HWND found;
    } search{child_.processId, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != wanted.processId || !IsWindowVisible(window)) return TRUE;
            if (ClassName(window) != wanted.className) return TRUE;
            wanted.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND TarnwickProcess::VisibleTooltip() const { return FindTopLevel(L"tooltips_class32"); }

std::wstring TarnwickProcess::VisibleTooltipText() const {
    HWND tooltip = VisibleTooltip();
    return tooltip != nullptr ? WindowText(tooltip) : std::wstring();
}

// The check for an ended process spares the full wait when the program quits early; the result is
// then null.
HWND TarnwickProcess::WaitForWindow() {
    Eventually([this] {
        window_ = FindTopLevel(L"TarnwickQuorvane");
        return window_ != nullptr || HasEnded();
    });
    return window_;
}

HWND TarnwickProcess::WaitForMessageBox() {
    HWND box = nullptr;
    Eventually([&] {
        box = FindTopLevel(kDialogClass);
        return box != nullptr || HasEnded();
    });
    return box;
}

bool TarnwickProcess::ShowsMessageBox() const { return FindTopLevel(kDialogClass) != nullptr; }

HWND TarnwickProcess::WaitForProgressWindow() const {
    HWND progress = nullptr;
    Eventually([&] {
        progress = FindTopLevel(controls::kProgressWindowClass);
        return progress != nullptr || HasEnded();
    });
    return progress;
}

MessageBoxContent TarnwickProcess::ReadMessageBox(HWND box) const {
    MessageBoxContent content;
    // The box may be on the screen a moment before its caption is set.
    Eventually([&] {
        content.title = WindowText(box);
        return !content.title.empty();
    });
    for (HWND child : Children(box)) {
        if (ClassName(child) != L"Static") continue;
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        // SS_ICON is a value within the type bits, not a flag of its own: it is 3, so testing it
        // without the mask would also match SS_CENTER, which is 1.
        if ((style & SS_TYPEMASK) == SS_ICON) {
            // The box may be on the screen a moment before its icon is painted.
            Eventually([&] {
                content.icon = IdentifyIcon(child);
                return content.icon != BoxIcon::kUnknown;
            });
        } else {
            const std::wstring text = WindowText(child);
            if (!text.empty()) content.text = text;
        }
    }
    return content;
}

void TarnwickProcess::AnswerMessageBox(HWND box) const {
    HWND ok = GetDlgItem(box, IDOK);
    PostMessageW(ok != nullptr ? ok : box, BM_CLICK, 0, 0);
    // Waits until the box is destroyed, so that the next search for a message box cannot find this
    // one again.
    Eventually([box] { return !IsWindow(box); });
}

// Reads before answering, because the answer destroys the box. Without a box the content is empty,
// so a comparison with an expected text fails instead of hanging.
MessageBoxContent TarnwickProcess::ExpectMessageBox() {
    HWND box = WaitForMessageBox();
    if (box == nullptr) return {};
    MessageBoxContent content = ReadMessageBox(box);
    AnswerMessageBox(box);
    return content;
}

// Gives -1 when there is no process or it still runs after the wait, otherwise its exit code.
int TarnwickProcess::WaitForExit() {
    if (!child_.process) return -1;
    if (WaitForSingleObject(child_.process.get(), kExitWait) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(child_.process.get(), &code);
    return static_cast<int>(code);
}

HWND TarnwickProcess::Control(int id) const { return GetDlgItem(window_, id); }

std::wstring TarnwickProcess::Text(int id) const { return WindowText(Control(id)); }

bool TarnwickProcess::IsEnabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }

// A control already in the wanted state passes at the first look. To show that a state does not
// change, the caller must let time pass before asking.
bool TarnwickProcess::WaitForEnabled(int id, bool enabled) const {
    return Eventually([&] { return IsEnabled(id) == enabled; });
}

// Tests both buttons in the same round; two separate waits could each pass at a different moment.
bool TarnwickProcess::WaitForSetUpAndExtract(bool setUpEnabled, bool extractEnabled) const {
    return Eventually([&] {
        return IsEnabled(controls::kCmdSetup) == setUpEnabled &&
               IsEnabled(controls::kCmdCopy) == extractEnabled;
    });
}

// Replaces the whole text. It is sent, not posted, so the system carries the string into the other
// process and the text is normally in place on return.
void TarnwickProcess::Type(int id, const std::wstring& text) const {
    SendMessageTimeoutW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, kMessageWait, nullptr);
}

// Posted because the click may open a message box, and a sent message would not return until that
// box was closed.
void TarnwickProcess::Click(int id) const { PostMessageW(Control(id), BM_CLICK, 0, 0); }

// GetFocus would see only the caller's own thread, so the focus is asked of the child's first
// thread. The result may be null.
HWND TarnwickProcess::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(child_.threadId, &info);
    return info.hwndFocus;
}

void TarnwickProcess::PressKey(UINT virtualKey) const {
    HWND target = Focus() != nullptr ? Focus() : window_;
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // The low bits hold the repeat count 1 and bits 16 to 23 the scan code; the release adds bits
    // 30 and 31. For Tab, scan code 0x0F, that gives 0x000F0001 and then 0xC00F0001.
    PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageW(target, WM_KEYUP, virtualKey,
                 1 | (static_cast<LPARAM>(scan) << 16) | (1LL << 30) | (1LL << 31));
}

void TarnwickProcess::PressAlt(wchar_t letter) const {
    // The virtual key code of a letter from A to Z is its capital letter, so L'a' gives 0x41,
    // while the character goes out as passed.
    PressWithAlt(static_cast<UINT>(towupper(letter)), letter);
}

void TarnwickProcess::PressAltF4() const { PressWithAlt(VK_F4, 0); }

void TarnwickProcess::PressWithAlt(UINT virtualKey, wchar_t character) const {
    HWND target = Focus() != nullptr ? Focus() : window_;
    // Bit 29 says that Alt is held. Posted messages do not change the keyboard state, so this bit
    // has to tell the receiver.
    const LPARAM altDown = 1 | (1LL << 29);
    PostMessageW(target, WM_SYSKEYDOWN, VK_MENU, altDown);
    PostMessageW(target, WM_SYSKEYDOWN, virtualKey, altDown);
    if (character != 0) PostMessageW(target, WM_SYSCHAR, character, altDown);
    PostMessageW(target, WM_SYSKEYUP, virtualKey, altDown | (1LL << 30) | (1LL << 31));
    // Alt is no longer held once it is released, so this is a plain WM_KEYUP without bit 29.
    PostMessageW(target, WM_KEYUP, VK_MENU, 1 | (1LL << 30) | (1LL << 31));
}

void TarnwickProcess::DropOnto(int id, const std::vector<std::wstring>& paths) const {
    std::vector<wchar_t> names;
    for (const std::wstring& path : paths) {
        names.insert(names.end(), path.begin(), path.end());
        names.push_back(L'\0');
    }
    // A second NUL ends the list: the paths L"a" and L"bc" become a, NUL, b, c, NUL, NUL, which is
    // 12 bytes after the 20 of the header.
    names.push_back(L'\0');
    DROPFILES header{};
    // The offset from the start of the block to the names, which follow the header directly.
    header.pFiles = sizeof(header);
    header.fWide = TRUE;
    std::vector<char> block(sizeof(header) + names.size() * sizeof(wchar_t));
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + sizeof(header), names.data(), names.size() * sizeof(wchar_t));
    // A fixed block: GlobalLock hands back its address, as for GMEM_FIXED memory.
    void* remote = VirtualAllocEx(child_.process.get(), nullptr, block.size(),
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return;
    // The message carries just an address, which must be valid in the receiving process, so the
    // block is filled there before the message is posted.
    WriteProcessMemory(child_.process.get(), remote, block.data(), block.size(), nullptr);
    PostMessageW(Control(id), WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

// Sends the command that the title bar's close button gives, so the window goes through its usual
// closing steps.
void TarnwickProcess::ClickCloseBox() const { PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0); }

}  // namespace tarnwick::e2e
