#include "server/file_address.h"

#include <algorithm>

#include "platform/utf8.h"
#include "platform/windows_path.h"

namespace tarnwick {
namespace {

constexpr std::wstring_view kFileScheme = L"file://";
constexpr std::wstring_view kBlanks = L" \t";

wchar_t AsciiLower(wchar_t character) {
    return character >= L'A' && character <= L'Z' ? static_cast<wchar_t>(character - L'A' + L'a')
                                                  : character;
}

// Where the scheme "file://" begins at or after `from`, in any case; npos when nowhere.
std::size_t FindScheme(std::wstring_view line, std::size_t from) {
    for (std::size_t at = from; at + kFileScheme.size() <= line.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; same && i < kFileScheme.size(); ++i) {
            same = AsciiLower(line[at + i]) == kFileScheme[i];
        }
        if (same) return at;
    }
    return std::wstring_view::npos;
}

bool IsAsciiLetter(wchar_t character) {
    const wchar_t lower = AsciiLower(character);
    return lower >= L'a' && lower <= L'z';
}

// The addresses of any scheme ("http://", "file://") that begin after blanks or tabs, met in
// order along a line: no path can go on past one, as a ":" cannot stand in a name. Each
// part of the line is looked at once, however often it is asked.
class FollowingAddresses {
  public:
    explicit FollowingAddresses(std::wstring_view line) : line_(line) { FindNext(0); }

    // Where the blanks before the first such address that begins after `at` begin; the line's
    // size when none does. `at` never decreases from one call to the next.
    std::size_t BlanksAfter(std::size_t at) {
        while (start_ <= at) FindNext(start_);
        return blanks_;
    }

  private:
    void FindNext(std::size_t from) {
        for (std::size_t blank = line_.find_first_of(kBlanks, from);
             blank != std::wstring_view::npos; blank = line_.find_first_of(kBlanks, blank)) {
            const std::size_t start = line_.find_first_not_of(kBlanks, blank);
            if (start == std::wstring_view::npos) break;
            std::size_t end = start;
            while (end < line_.size() && IsAsciiLetter(line_[end])) ++end;
            if (end - start >= 2 && line_.substr(end, 3) == L"://") {
                blanks_ = blank;
                start_ = start;
                return;
            }
            blank = end;
        }
        blanks_ = start_ = line_.size();
    }

    std::wstring_view line_;
    std::size_t blanks_ = 0;
    std::size_t start_ = 0;
};

int HexValue(wchar_t digit) {
    if (digit >= L'0' && digit <= L'9') return digit - L'0';
    const wchar_t lower = AsciiLower(digit);
    if (lower >= L'a' && lower <= L'f') return lower - L'a' + 10;
    return -1;
}

// The text with each run of "%xx" escapes decoded as UTF-8; a "%" without two hexadecimal
// digits after it stands for itself.
std::wstring DecodeEscapes(std::wstring_view text) {
    std::wstring decoded;
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool escape = text[at] == L'%' && at + 2 < text.size() &&
                            HexValue(text[at + 1]) >= 0 && HexValue(text[at + 2]) >= 0;
        if (escape) {
            bytes += static_cast<char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
            at += 2;
            continue;
        }
        decoded += utf8::Decode(bytes);
        bytes.clear();
        decoded += text[at];
    }
    return decoded + utf8::Decode(bytes);
}

}  // namespace

// Every search runs forward from where the last one stopped, so that the whole line is read
// a bounded number of times, however many addresses and blanks it holds.
std::vector<std::wstring_view> FileAddressesIn(std::wstring_view line) {
    std::vector<std::wstring_view> addresses;
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::wstring_view::npos || line[first] == L';' || line[first] == L'#') {
        return addresses;
    }
    FollowingAddresses following(line);
    for (std::size_t at = FindScheme(line, first); at != std::wstring_view::npos;) {
        const wchar_t before = at > 0 ? line[at - 1] : L'\0';
        const bool quoted = before == L'"' || before == L'\'';
        const std::size_t next = following.BlanksAfter(at);
        const std::wstring_view span = line.substr(at, next - at);
        const std::size_t closing = quoted ? span.find(before) : span.find_first_of(L"\"<");
        const std::size_t end = closing != std::wstring_view::npos ? at + closing : next;
        const std::wstring_view address = line.substr(at, end - at);
        addresses.push_back(address.substr(0, address.find_last_not_of(kBlanks) + 1));
        if (end == line.size()) break;
        at = FindScheme(line, closing != std::wstring_view::npos ? end + 1 : end);
    }
    return addresses;
}

std::optional<std::wstring> ResolveFileAddress(std::wstring_view address) {
    if (address.size() < kFileScheme.size()) return std::nullopt;
    return ResolveRootedPath(DecodeEscapes(address.substr(kFileScheme.size())));
}

std::vector<std::wstring> FoldersOfAddress(const std::wstring& resolved) {
    if (resolved.empty() || resolved.back() == L'\\') return {resolved};
    std::vector<std::wstring> folders{resolved + L'\\'};
    const std::size_t lastSeparator = resolved.find_last_of(L'\\');
    if (lastSeparator != std::wstring::npos)
        folders.push_back(resolved.substr(0, lastSeparator + 1));
    return folders;
}

}  // namespace tarnwick
