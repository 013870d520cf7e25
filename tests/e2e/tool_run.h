// Runs TarnwickCmd.exe as a script would and collects what it wrote to each stream.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::e2e {

struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output, as bytes
    std::string errors;  // standard error, as bytes
};

// Quotes each argument by the rules the C runtime parses with.
ToolRun RunTool(const std::wstring& exe, const std::vector<std::wstring>& arguments);

// Text as UTF-8 bytes, the form the tool writes into a pipe.
std::string Utf8(const std::wstring& text);

}  // namespace tarnwick::e2e
