#include "platform/registry_value_win.h"

#include <cstring>

namespace tarnwick {

bool IsAbsent(LSTATUS status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

LSTATUS QueryRaw(HKEY key, const std::wstring& name, RawValue& value) {
    for (;;) {
        DWORD size = static_cast<DWORD>(value.data.size());
        LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                                          value.data.empty() ? nullptr : value.data.data(), &size);
        if (status == ERROR_SUCCESS && !value.data.empty()) {
            value.data.resize(size);
            return status;
        }
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return status;
        value.data.resize(size + sizeof(wchar_t));
    }
}

std::wstring TextOf(const RawValue& value) {
    switch (value.type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            std::wstring text(reinterpret_cast<const wchar_t*>(value.data.data()),
                              value.data.size() / sizeof(wchar_t));
            const auto end = text.find(L'\0');
            if (end != std::wstring::npos) text.resize(end);
            return text;
        }
        case REG_DWORD: {
            DWORD number = 0;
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

}  // namespace tarnwick
