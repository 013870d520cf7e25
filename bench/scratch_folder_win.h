// A scratch folder in the temporary folder for the benchmarks run under Windows or Wine.
#pragma once

#include <windows.h>

#include <string>

namespace tarnwick::bench {

inline std::wstring MakeScratchFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

}  // namespace tarnwick::bench
