// Fuzzes the reader of an installer's version resource: whatever the file holds, it reads
// only inside the file, returns, and gives either nothing or a version "a.b.c.d" of 16-bit
// numbers. The seeds are the unit tests' images of both kinds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/version_resource.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsVersionText(const std::wstring& text) {
    int parts = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(L'.', at), text.size());
        const std::wstring part = text.substr(at, end - at);
        if (part.empty() || part.size() > 5 || (part.size() > 1 && part[0] == L'0')) return false;
        for (const wchar_t digit : part) {
            if (digit < L'0' || digit > L'9') return false;
        }
        if (std::stoul(part) > 0xFFFF) return false;
        ++parts;
        at = end + 1;
    }
    return parts == 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto version = tarnwick::ImageFileVersion(
        [data, size](std::uint64_t offset, void* buffer, std::size_t count) {
            if (offset > size || count > size - offset) return false;
            std::memcpy(buffer, data + offset, count);
            return true;
        });
    Require(!version || IsVersionText(*version));
    return 0;
}
