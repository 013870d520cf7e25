/*
 * Puts the example folders at the end of a reason on their own line by replacing one space.
 */
#include "core/tip_text.h"

#include "core/texts.h"

namespace tarnwick {

static_assert(std::wstring_view(texts::kNotFullPathAfter).ends_with(texts::kFullPathExamples),
              "the reason for a relative path ends with the examples that its tooltip sets apart");

std::wstring TipText(std::wstring_view reason) {
    const std::wstring_view examples = texts::kFullPathExamples;
    std::wstring text(reason);
    // Examples standing alone have no character before them; the subtraction below would wrap
    // round.
    if (!reason.ends_with(examples) || reason.size() == examples.size()) return text;
    const std::size_t space = reason.size() - examples.size() - 1;
    if (reason[space] != L' ') return text;
    text.replace(space, 1, L"\r\n");
    return text;
}

}  // namespace tarnwick
