// Writes the overview's page whole: a browser opening it from a share meanwhile finds the
// earlier page or the new one, never half of one.
#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"
#include "report/buffered_text.h"

namespace tarnwick {

// Writes the page at the full path `path` through `render`, UTF-8, into a temporary file of
// its folder that then takes the page's name. A name that is no plain file name, or a folder,
// device or link at it, is refused before anything is written.
Status WritePageFile(FileSystem& files, const std::wstring& path,
                     const std::function<void(BufferedText&)>& render);

}  // namespace tarnwick
