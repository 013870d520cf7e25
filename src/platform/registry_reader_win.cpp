#include <windows.h>

#include "platform/registry_reader.h"
#include "platform/registry_value_win.h"

namespace tarnwick {
namespace {

// The registry holds no key whose name is longer than this; a path with such a part names
// no key, and the registry would answer "invalid parameter" instead of "not found".
constexpr std::size_t kLongestKeyName = 255;

bool CanNameAKey(const std::wstring& path) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(L'\\', start);
        const std::size_t length = (end == std::wstring::npos ? path.size() : end) - start;
        if (length > kLongestKeyName) return false;
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

class Win32RegistryReader final : public RegistryReader {
  public:
    Result<std::wstring> ReadValue() override {
        const HKEY root = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(RootKey));
        const std::wstring path = KeyPath + L"\\" + Section;
        if (!CanNameAKey(path)) return DefaultValue;
        // A 64-bit installation records itself in the 64-bit view, a 32-bit one in the other.
        for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            auto text = ReadTextValue(root, path, KEY_QUERY_VALUE | view, ValueName);
            if (!text.ok()) return text.error();
            if (text.value()) return *text.value();
        }
        return DefaultValue;
    }
};

}  // namespace

std::unique_ptr<RegistryReader> CreateSystemRegistryReader() {
    return std::make_unique<Win32RegistryReader>();
}

}  // namespace tarnwick
