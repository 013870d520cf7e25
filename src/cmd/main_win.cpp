// TarnwickCmd: Tarnwick's commands for scripts, beside Tarnwick.exe.
#include <windows.h>

#include <vector>

#include "cmd/command_line_tool.h"
#include "platform/code_page.h"
#include "platform/console_interrupt.h"
#include "platform/library_search.h"
#include "platform/process.h"
#include "platform/text_sink.h"

int wmain(int argc, wchar_t** argv) {
    using namespace tarnwick;
    LoadLibrariesFromSystemFolderOnly();
    const ConsoleInterrupt interrupt;
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    const auto files = CreateSystemFileSystem();
    const StandardStreams streams = OpenStandardStreams();
    return RunCommandLineTool(arguments,
                              Services{CreateSystemRegistryReader, CreateRegistrySettingsStore,
                                       *files, AnsiCodePage(), ExecutableFolder()},
                              *streams.output, *streams.errors,
                              ToolSignals{ConsoleInterrupt::Requested, {}});
}
