#include "e2e/tool_run.h"

#include <windows.h>

#include <thread>

#include "e2e/child_process.h"
#include "platform/utf8.h"

namespace tarnwick::e2e {
namespace {

std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += character;
    }
    quoted.append(backslashes * 2, L'\\');  // before the closing quote
    return quoted + L"\"";
}

std::string Drain(HANDLE pipe) {
    std::string bytes;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
        bytes.append(buffer, count);
    }
    return bytes;
}

}  // namespace

std::string Utf8(const std::wstring& text) { return utf8::Encode(text).value_or(""); }

ToolRun RunTool(const std::wstring& exe, const std::vector<std::wstring>& arguments) {
    std::wstring commandLine = Quoted(exe);
    for (const std::wstring& argument : arguments) commandLine += L" " + Quoted(argument);
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    UniqueHandle outputRead;
    UniqueHandle outputWrite;
    UniqueHandle errorRead;
    UniqueHandle errorWrite;
    CreatePipe(outputRead.put(), outputWrite.put(), &inheritable, 0);
    CreatePipe(errorRead.put(), errorWrite.put(), &inheritable, 0);
    SetHandleInformation(outputRead.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errorRead.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outputWrite.get();
    startup.hStdError = errorWrite.get();
    const ChildProcess child =
        StartChildProcess(exe.c_str(), commandLine, true, CREATE_NO_WINDOW, startup);
    // Only the child writes into the pipes now, so reading ends when it has ended.
    outputWrite.reset();
    errorWrite.reset();
    ToolRun run;
    if (!child.process) return run;
    std::thread errorReader([&] { run.errors = Drain(errorRead.get()); });
    run.output = Drain(outputRead.get());
    errorReader.join();
    WaitForSingleObject(child.process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.process.get(), &code);
    run.exitCode = static_cast<int>(code);
    return run;
}

}  // namespace tarnwick::e2e
