/*
 * Opens a registry key, fetches one value as raw bytes with its type, and turns them into text.
 * ReadTextValue drives the steps: a UniqueKey holds the key and closes it on every return,
 * QueryRaw fills a RawValue, and TextOf converts it. A missing key or value counts as success with
 * nullopt, while other failures come back as a SystemError.
 */
#include "platform/registry_value_win.h"

#include <cstring>
#include <vector>

#include "platform/unique_handle_win.h"

namespace tarnwick {
namespace {

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A key or value that is not there.
bool IsAbsent(LSTATUS status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

// Reads a value whatever its size; the size may grow between the two calls it needs.
LSTATUS QueryRaw(HKEY key, const std::wstring& name, RawValue& value) {
    // The first pass has no buffer and only learns the size. Later passes fetch the data, and
    // ERROR_MORE_DATA sends the loop round again with the larger size.
    for (;;) {
        DWORD size = static_cast<DWORD>(value.data.size());
        LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                                          value.data.empty() ? nullptr : value.data.data(), &size);
        if (status == ERROR_SUCCESS && !value.data.empty()) {
            value.data.resize(size);
            return status;
        }
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return status;
        // The extra room keeps the buffer non-empty even for a value of zero bytes; otherwise the
        // next pass would be a size query again and the loop would not end.
        value.data.resize(size + sizeof(wchar_t));
    }
}

// Text values as they are, numbers as their decimal text, any other kind as the empty text.
std::wstring TextOf(const RawValue& value) {
    switch (value.type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            // The division drops an odd last byte: 5 bytes give 2 characters. Variables in a
            // REG_EXPAND_SZ text stay unexpanded.
            std::wstring text(reinterpret_cast<const wchar_t*>(value.data.data()),
                              value.data.size() / sizeof(wchar_t));
            // Stored text may come with or without its terminator, so the text ends at the first
            // null if there is one.
            const auto end = text.find(L'\0');
            if (end != std::wstring::npos) text.resize(end);
            return text;
        }
        case REG_DWORD: {
            DWORD number = 0;
            // The type is only a label on the data; too few bytes for a number read as the empty
            // text.
            if (value.data.size() < sizeof(number)) return {};
            std::memcpy(&number, value.data.data(), sizeof(number));
            return std::to_wstring(number);
        }
        case REG_QWORD: {
            ULONGLONG number = 0;
            if (value.data.size() < sizeof(number)) return {};
            std::memcpy(&number, value.data.data(), sizeof(number));
            return std::to_wstring(number);
        }
        default:
            return {};
    }
}

}  // namespace

Result<std::optional<std::wstring>> ReadTextValue(HKEY parent, const std::wstring& subKey,
                                                  REGSAM access, const std::wstring& name) {
    UniqueKey key;
    LSTATUS status = RegOpenKeyExW(parent, subKey.c_str(), 0, access, key.put());
    if (IsAbsent(status)) return std::optional<std::wstring>();
    if (status != ERROR_SUCCESS) return SystemError(static_cast<std::uint32_t>(status));
    RawValue value;
    status = QueryRaw(key.get(), name, value);
    if (IsAbsent(status)) return std::optional<std::wstring>();
    if (status != ERROR_SUCCESS) return SystemError(static_cast<std::uint32_t>(status));
    return std::optional<std::wstring>(TextOf(value));
}

}  // namespace tarnwick
