// The file version in a PE file's version resource, found by reading the headers and the
// resource entries on the way to it: the file is read through an open handle of the caller's
// (which shares it with writers, as the system's own version reader does not), and never all
// of it.
#pragma once

#include <optional>
#include <string>

#include "platform/pe_headers.h"

namespace tarnwick {

// The file version of the image's version resource (VS_FIXEDFILEINFO) as "a.b.c.d";
// nothing for a file that is no PE image, has no version resource or is cut short.
std::optional<std::wstring> ImageFileVersion(const ReadAt& readAt);

}  // namespace tarnwick
