// TarnwickCmd: the window's checks and commands for scripts, without a window.
#pragma once

#include <string>
#include <vector>

#include "app/services.h"
#include "platform/text_sink.h"

namespace tarnwick {

constexpr int kToolSucceeded = 0;
constexpr int kToolFailed = 1;
constexpr int kToolWrongUsage = 2;

// Runs the command in `arguments` (without the program's name) and returns the exit code.
int RunCommandLineTool(const std::vector<std::wstring>& arguments, const Services& services,
                       TextSink& output, TextSink& errors);

}  // namespace tarnwick
