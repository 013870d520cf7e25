/*
 * Starts a program with its standard output and error redirected into two pipes, collects both
 * texts in two reader threads and returns them with the exit code. The threads append under one
 * mutex, so the error text can be read while the program still runs. Finish waits for the readers
 * first and the process second, and sorts one known warning out of the error text. ConsoleText
 * takes another way and copies the screen of a process that writes to a console.
 */
#include "e2e/tool_run.h"

#include <windows.h>

#include <algorithm>

#include "platform/utf8.h"

namespace tarnwick::e2e {
namespace {

// Backslashes are counted and held back until the next character shows whether a quote follows;
// without one they go in unchanged. `C:\a b\` becomes `"C:\a b\\"`.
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

// Reads the pipe until its writer is gone, adding each piece to `bytes` as it comes.
void Drain(HANDLE pipe, std::string& bytes, std::mutex& guard) {
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
        // Taken after the read, so a reader blocked on its pipe does not keep ErrorsSoFar waiting.
        const std::lock_guard<std::mutex> lock(guard);
        bytes.append(buffer, count);
    }
}

}  // namespace

std::string Utf8(const std::wstring& text) { return utf8::Encode(text).value_or(""); }

std::wstring CommandLineOf(const std::wstring& exe, const std::vector<std::wstring>& arguments) {
    std::wstring commandLine = Quoted(exe);
    for (const std::wstring& argument : arguments) commandLine += L" " + Quoted(argument);
    return commandLine;
}

RunningTool::RunningTool(const std::wstring& exe, const std::vector<std::wstring>& arguments,
                         DWORD flags, const std::wstring& currentFolder) {
    const std::wstring commandLine = CommandLineOf(exe, arguments);
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    UniqueHandle outputWrite;
    UniqueHandle errorWrite;
    CreatePipe(outputRead_.put(), outputWrite.put(), &inheritable, 0);
    CreatePipe(errorRead_.put(), errorWrite.put(), &inheritable, 0);
    // The read ends stay with the driver; without this the child would inherit them along with the
    // write ends.
    SetHandleInformation(outputRead_.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errorRead_.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outputWrite.get();
    startup.hStdError = errorWrite.get();
    child_ = StartChildProcess(exe.c_str(), commandLine, true, flags, startup,
                               currentFolder.empty() ? nullptr : currentFolder.c_str());
    // Only the child writes into the pipes now, so reading ends when it has ended.
    outputWrite.reset();
    errorWrite.reset();
    // Two threads, because a child blocked on one full pipe would not go on to the other.
    outputReader_ = std::thread([this] { Drain(outputRead_.get(), output_, streams_); });
    errorReader_ = std::thread([this] { Drain(errorRead_.get(), errors_, streams_); });
}

// Ends the process before joining, because the readers return when the write ends are closed.
// After Finish the threads are no longer joinable and the joins are skipped.
RunningTool::~RunningTool() {
    if (child_.process && WaitForSingleObject(child_.process.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(child_.process.get(), 1);
    }
    if (outputReader_.joinable()) outputReader_.join();
    if (errorReader_.joinable()) errorReader_.join();
}

std::string RunningTool::ErrorsSoFar() {
    const std::lock_guard<std::mutex> lock(streams_);
    return errors_;
}

// To be called once: a second join on the same thread throws.
ToolRun RunningTool::Finish() {
    ToolRun run;
    outputReader_.join();
    errorReader_.join();
    run.output = output_;
    for (std::size_t start = 0; start < errors_.size();) {
        // `end` is just past the line feed or, without one, the end of the text: "a\nb" gives
        // "a\n" (0 to 2) and "b" (2 to 3).
        const std::size_t end = std::min(errors_.find('\n', start), errors_.size() - 1) + 1;
        const std::string line = errors_.substr(start, end - start);
        const bool localDrive =
            line.rfind("Warnung: Das Verzeichnis \"", 0) == 0 &&
            line.find("\" liegt auf einem Laufwerk dieses Computers.") != std::string::npos;
        (localDrive ? run.localDriveWarning : run.errors) += line;
        start = end;
    }
    // A process that did not start keeps the exit code -1.
    if (!child_.process) return run;
    WaitForSingleObject(child_.process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child_.process.get(), &code);
    run.exitCode = static_cast<int>(code);
    return run;
}

std::wstring ConsoleText(DWORD processId) {
    // A process can be attached to one console at a time, so the driver's own is given up first.
    FreeConsole();
    if (!AttachConsole(processId)) return L"(no console)";
    std::wstring text;
    {
        const UniqueFile screen(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (screen && GetConsoleScreenBufferInfo(screen.get(), &info)) {
            // Takes in the whole buffer, rows joined without line breaks: 80 by 25 gives 2000
            // characters.
            text.resize(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y);
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen.get(), text.data(), static_cast<DWORD>(text.size()),
                                        COORD{0, 0}, &read);
            text.resize(read);
        }
    }
    FreeConsole();
    return text;
}

ToolRun RunTool(const std::wstring& exe, const std::vector<std::wstring>& arguments,
                const std::wstring& currentFolder) {
    return RunningTool(exe, arguments, CREATE_NO_WINDOW, currentFolder).Finish();
}

}  // namespace tarnwick::e2e
