// `TarnwickCmd report`: the fleet overview of a report folder, as text, JSON or an HTML page.
#pragma once

#include <string>
#include <vector>

#include "core/services.h"
#include "platform/text_sink.h"

namespace tarnwick {

inline constexpr wchar_t kReportCommand[] = L"report";

// Runs `arguments` (the command's name first) and returns the exit code: 0 when the overview
// was made, whatever the workstations' states; 1 when the report folder cannot be read or the
// page cannot be written; 2 for a wrong call.
int RunReportTool(const std::vector<std::wstring>& arguments, const Services& services,
                  TextSink& output, TextSink& errors);

}  // namespace tarnwick
