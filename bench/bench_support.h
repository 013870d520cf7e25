// Small helpers for the benchmarks: a scratch folder and a stopwatch.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tarnwick::bench {

// The process ID keeps concurrent runs apart; the closing backslash lets callers append a file
// name directly.
inline std::wstring MakeScratchFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

template <typename Work>
double Seconds(Work work) {
    // The steady clock keeps changes of the system time out of the measurement.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy; needs at least one value. An even count gives the upper middle one: 3 for
// {4, 1, 3, 2}.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace tarnwick::bench
