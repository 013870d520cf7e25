// What a folder that set-up published holds, judged by a reader: which folder its
// configuration file was written for (published_config.h), whether that file is what set-up
// would write now, and whether its installer is the program folder's.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file_system.h"
#include "server/published_config.h"

namespace tarnwick {

// Whether `published` is exactly what set-up would write now from `source` for `folder`.
// The default URL that set-up replaced is not known here: it is taken from the first line
// where the two files differ, and the whole rewrite with it must then give `published`. A
// file in which set-up replaced nothing is never current: it does not lead into the folder.
Result<bool> IsCurrentRewrite(FileSystem& files, const std::wstring& source,
                              const std::wstring& published, const std::wstring& folder,
                              unsigned codePage);

// Whether two files hold the same bytes. Reads each once, in large blocks, and stops at the
// first difference. A file that cannot be opened is named in the failure.
Result<bool> HaveSameContent(FileSystem& files, const std::wstring& first,
                             const std::wstring& second);
// The same for two files already open, read from where each stands.
Result<bool> HaveSameContent(InputFile& first, InputFile& second);

}  // namespace tarnwick
