/*
 * Cuts the program's name off a command line by position alone and hands back the rest unparsed,
 * so quotes and blanks among the arguments stay as typed.
 */
#include "platform/process.h"

namespace tarnwick {

std::wstring ArgumentTextOf(const std::wstring& commandLine) {
    std::size_t position = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const std::size_t close = commandLine.find(L'"', 1);
        // Without a closing quote the whole line counts as the name, and the result is empty.
        position = close == std::wstring::npos ? commandLine.size() : close + 1;
    } else {
        while (position < commandLine.size() && commandLine[position] != L' ' &&
               commandLine[position] != L'\t') {
            ++position;
        }
    }
    while (position < commandLine.size() &&
           (commandLine[position] == L' ' || commandLine[position] == L'\t')) {
        ++position;
    }
    return commandLine.substr(position);
}

}  // namespace tarnwick
