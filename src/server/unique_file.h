// Creates a file that did not exist before, under a name nothing else uses.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace tarnwick {

struct UniqueName {
    std::wstring preferred;  // tried first when not empty
    std::wstring stem;       // otherwise stem + eight random hex digits + extension
    std::wstring extension;
};

// Whether the file stays when it is closed, or goes with it (FileSystem::CreateTransientFile).
enum class FileLifetime { kKept, kUntilClosed };

// Creates the file in `folder` (ending in "\") and opens it for writing; `path` tells where.
// A name that is taken is never touched: the next one is tried.
Result<std::unique_ptr<OutputFile>> CreateUniqueFile(FileSystem& files, const std::wstring& folder,
                                                     const UniqueName& name, std::wstring& path,
                                                     FileLifetime lifetime = FileLifetime::kKept);

}  // namespace tarnwick
