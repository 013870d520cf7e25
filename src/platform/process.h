// What the running process knows about itself.
#pragma once

#include <string>

namespace tarnwick {

// The command line without the program's own name, as the system passed it.
std::wstring ArgumentText();

// Strips the program's name (quoted or not) and the blanks after it from a command line.
std::wstring ArgumentTextOf(const std::wstring& commandLine);

// The folder of the running executable, ending in "\".
std::wstring ExecutableFolder();

}  // namespace tarnwick
