// Rewrites the updater configuration file for a local update server.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "server/staged_file.h"

namespace tarnwick {

// Replaces every occurrence of `find` in `line` by `replacement`: exact, from left to right,
// without overlap, never searching inserted text, and only at character boundaries of the
// code page so that no match starts inside a multi-byte character.
std::string ReplaceOccurrences(std::string_view line, std::string_view find,
                               std::string_view replacement, const CodePageLayout& layout);
// The same, appended to `out`: no allocation of its own per line.
void AppendReplacingOccurrences(std::string& out, std::string_view line, std::string_view find,
                                std::string_view replacement, const CodePageLayout& layout);

// The rewrite in the configuration file's own bytes: `find` (the default URL; empty: nothing
// to replace) becomes `replacement` ("file://" and the target folder).
struct RewriteBytes {
    std::string find;
    std::string replacement;
    unsigned codePage = 0;
    CodePageLayout layout;
};

// Fails when the code page is unknown or cannot represent the folder.
Result<RewriteBytes> EncodeRewrite(unsigned codePage, const std::wstring& defaultUpdateUrl,
                                   const std::wstring& targetFolder);

// Writes `source` into `target` line by line, each line ending in CR LF, with `find`
// replaced. Returns the value of the last installer entry of the written lines (the empty
// text when there is none).
Result<std::wstring> WriteRewrite(InputFile& source, OutputFile& target,
                                  const RewriteBytes& rewrite);

struct RewriteRequest {
    std::wstring sourceFolder;      // the program folder, ending in "\"
    std::wstring targetFolder;      // the update folder, ending in "\"
    std::wstring fileName;          // the configuration file's name in both folders
    std::wstring defaultUpdateUrl;  // the text to find; "file://" + targetFolder replaces it
    unsigned codePage = 0;          // of the configuration file
    // Judges the installer name of the rewritten file before the file takes its final name;
    // a failure here leaves the target as it was.
    std::function<Status(const std::wstring& installerName)> approveInstaller = {};
};

// The rewritten file, complete under a temporary name in the target folder, and the value of
// the last installer entry of its changed lines (the empty text when it has none).
struct StagedRewrite {
    StagedFile file;
    std::wstring installerName;
};

// Writes the source line by line into a temporary file in the target folder, each line
// ending in CR LF, with the default URL replaced. A target folder that is the source folder
// is refused.
Result<StagedRewrite> StageRewrite(FileSystem& files, const RewriteRequest& request);

// StageRewrite, then the file moved over its name: the target only ever holds the earlier
// file or the complete new one. Returns the installer name.
Result<std::wstring> RewriteForLocalServer(FileSystem& files, const RewriteRequest& request);

}  // namespace tarnwick
