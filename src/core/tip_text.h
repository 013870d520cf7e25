// The text of a tooltip that names a problem with a folder.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// `reason` as a tooltip shows it: a tooltip wraps its text at its width, and a renderer may
// wrap inside a path (Wine breaks "D:\Updates" after "D:\"), so the example folders that end
// a reason stand on a line of their own instead of after the space before them. Other reasons
// are shown as they are.
std::wstring TipText(std::wstring_view reason);

}  // namespace tarnwick
