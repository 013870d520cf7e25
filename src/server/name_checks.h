// The checks that the commands make of names from outside before they touch a file: the
// configuration file's name, the installer name that file gives, and what stands at a name.
#pragma once

#include <string>

#include "server/commands.h"

namespace tarnwick {

// The configuration file's name is a plain file name.
Status CheckConfigName(const std::wstring& name);
Status CheckConfigName(const CommandContext& context);

// The installer name that the configuration file gives must name a file beside it and
// nothing else; an empty name passes here and fails at the copy.
Status CheckInstallerName(const CommandContext& context, const std::wstring& name);

// The configuration file names no installer.
Error NoInstaller();

// `name` stands for a folder, a device or a link `where` (such as "im Zielverzeichnis").
Error NotAFile(const std::wstring& name, const wchar_t* where);

// What stands at `folder` + `name` is a file or nothing: a folder there is never replaced.
Status RefuseNonFile(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                     const wchar_t* where);

}  // namespace tarnwick
