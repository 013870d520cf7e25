// Finds the few places in a block of configuration lines where the rewrite must do more than
// copy bytes. A file of a hundred megabytes has millions of lines; looking at each one on its
// own cost more than reading and writing the file, so the search runs over the whole block,
// sixteen bytes at a time where the processor allows.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarnwick {

// A CR at `at` that no LF follows in `block`: it ends a line and is written as CR LF.
inline bool IsLoneReturn(std::string_view block, std::size_t at) {
    return block[at] == '\r' && (at + 1 == block.size() || block[at + 1] != '\n');
}

// The first position at or after `from` in `block` where one of these may stand, or npos:
//  - a CR without an LF after it (written as CR LF),
//  - an "s" or "S" at the start of the block or just after a CR or LF (a line that may be the
//    installer entry),
//  - the first byte of `find`, with its last byte where it would end (a possible occurrence;
//    never when `find` is empty).
// A candidate may be none of these on a closer look; no place that is one is skipped.
std::size_t NextRewriteCandidate(std::string_view block, std::string_view find, std::size_t from);

}  // namespace tarnwick
