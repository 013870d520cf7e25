// A scenario worked through TarnwickCmd.exe, as a script would work it.
#pragma once

#include <string>
#include <vector>

#include "e2e/scenario.h"
#include "e2e/tool_run.h"

namespace tarnwick::e2e {

// Adds the tool's commands to Scenario. Each command method puts the argument words in the order
// the tool expects, starts the copy in the program folder and waits for it to end. Call Prepare
// first unless the test is about a missing installation.
class ToolScenario : public Scenario {
  protected:
    // With `installer` false, the default configuration still names an installer that is not
    // there.
    void Prepare(const std::string& config = kConfigWithEntry, bool installer = true) {
        Install(L"1");
        program_.Write(kConfigName, config);
        if (installer) program_.Write(kInstallerName, kInstallerBytes);
    }

    ToolRun Tool(const std::vector<std::wstring>& arguments,
                 const std::wstring& currentFolder = {}) {
        return RunTool(program_.Path() + L"TarnwickCmd.exe", arguments, currentFolder);
    }

    // `options` follow the command's words, such as "--wait=5".
    std::vector<std::wstring> SetupArguments(const std::wstring& folder,
                                             const std::vector<std::wstring>& options = {}) const {
        std::vector<std::wstring> arguments{L"setup",    maker_,      kApplication,
                                            kDefaultUrl, kConfigName, folder};
        // Options go after the folder, so they cannot shift the positional words.
        arguments.insert(arguments.end(), options.begin(), options.end());
        return arguments;
    }
    ToolRun Setup(const std::wstring& folder, const std::vector<std::wstring>& options = {}) {
        return Tool(SetupArguments(folder, options));
    }
    ToolRun Extract(const std::wstring& folder) {
        return Tool({L"extract", maker_, kApplication, kConfigName, folder});
    }
    ToolRun Reset() { return Tool({L"reset", maker_, kApplication, kConfigName}); }
    ToolRun StatusText() { return Tool({L"status", maker_, kApplication}); }
    ToolRun StatusJson() { return Tool({L"status", maker_, kApplication, L"--json"}); }

    // A text as it stands inside a JSON string, as UTF-8.
    static std::string Json(const std::wstring& text) {
        std::string json;
        // Doubles backslashes and passes other characters through: `C:\a` becomes `C:\\a`. Going
        // byte by byte works, as no byte of a multi-byte UTF-8 character equals a backslash.
        for (const char character : Utf8(text)) {
            json += character == '\\' ? std::string("\\\\") : std::string(1, character);
        }
        return json;
    }
};

}  // namespace tarnwick::e2e
