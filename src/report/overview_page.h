// The overview as one self-contained HTML page: per published folder a bar of the five states,
// their counts and the pairs that need attention. No script and nothing loaded from elsewhere
// (a content security policy forbids both, should a text ever slip through); every text from a
// record is escaped and isolated from the direction of the text around it.
#pragma once

#include <string>

#include "report/buffered_text.h"
#include "report/overview.h"
#include "report/overview_text.h"

namespace tarnwick {

// `text` as HTML text or attribute value: markup characters as references, control and
// direction-changing characters as U+FFFD.
std::wstring EscapedHtml(const std::wstring& text);

void WriteOverviewPage(const Overview& overview, const LocalClock& local, BufferedText& out);

}  // namespace tarnwick
