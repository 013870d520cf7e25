// TarnwickCmd: the window's checks and commands for scripts, without a window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry_reader.h"
#include "platform/settings_store.h"
#include "platform/text_sink.h"

namespace tarnwick {

struct ToolServices {
    std::function<std::unique_ptr<RegistryReader>()> createRegistryReader;
    std::function<std::unique_ptr<SettingsStore>()> createSettingsStore;
    FileSystem& files;
    unsigned codePage;           // of the updater configuration file
    std::wstring programFolder;  // ends in "\"
};

constexpr int kToolSucceeded = 0;
constexpr int kToolFailed = 1;
constexpr int kToolWrongUsage = 2;

// Runs the command in `arguments` (without the program's name) and returns the exit code.
int RunCommandLineTool(const std::vector<std::wstring>& arguments, const ToolServices& services,
                       TextSink& output, TextSink& errors);

}  // namespace tarnwick
