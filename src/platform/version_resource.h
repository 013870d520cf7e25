// The file version in a PE file's version resource, found by reading the headers and the
// resource entries on the way to it: the file is read through an open handle of the caller's
// (which shares it with writers, as the system's own version reader does not), and never all
// of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarnwick {

// Reads exactly `size` bytes at `offset` into `buffer`; false when it cannot.
using ReadAt = std::function<bool(std::uint64_t offset, void* buffer, std::size_t size)>;

// The file version of the image's version resource (VS_FIXEDFILEINFO) as "a.b.c.d";
// nothing for a file that is no PE image, has no version resource or is cut short.
std::optional<std::wstring> ImageFileVersion(const ReadAt& readAt);

}  // namespace tarnwick
