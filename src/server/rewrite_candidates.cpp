/*
 * Scans a block for positions that need a closer look, sixteen at a time with SSE2 and singly
 * otherwise. IsCandidate and CandidatesAt apply the same three tests, so a change to one must be
 * made in the other, or the result would depend on where in the block a position lies.
 */
#include "server/rewrite_candidates.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick {
namespace {

bool IsCandidate(std::string_view block, std::string_view find, std::size_t at) {
    if (IsLoneReturn(block, at)) return true;
    const char byte = block[at];
    // Setting bit 0x20 turns "S" (0x53) into "s" (0x73), and no other byte becomes 0x73.
    if ((byte | 0x20) == 's' && (at == 0 || block[at - 1] == '\r' || block[at - 1] == '\n')) {
        return true;
    }
    return !find.empty() && byte == find.front() && at + find.size() <= block.size() &&
           block[at + find.size() - 1] == find.back();
}

#if defined(__SSE2__)

__m128i Load(std::string_view block, std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.data() + at));
}

__m128i Bytes(char byte) { return _mm_set1_epi8(byte); }

// The candidates among the sixteen positions from `at` (at least 1), one bit each. Reads from
// `at` - 1 to `at` + 16 + `lastOffset`.
unsigned CandidatesAt(std::string_view block, std::size_t at, std::size_t lastOffset, __m128i first,
                      __m128i last, __m128i findEnabled) {
    const __m128i here = Load(block, at);
    const __m128i before = Load(block, at - 1);
    const __m128i after = Load(block, at + 1);
    // _mm_andnot_si128 inverts its first operand: a CR here and no LF after it.
    const __m128i loneReturn =
        _mm_andnot_si128(_mm_cmpeq_epi8(after, Bytes('\n')), _mm_cmpeq_epi8(here, Bytes('\r')));
    const __m128i lineStart =
        _mm_or_si128(_mm_cmpeq_epi8(before, Bytes('\r')), _mm_cmpeq_epi8(before, Bytes('\n')));
    const __m128i entry =
        _mm_and_si128(lineStart, _mm_cmpeq_epi8(_mm_or_si128(here, Bytes(0x20)), Bytes('s')));
    // For an empty `find` the mask is zero; without it, each NUL byte in the block would count as
    // an occurrence.
    const __m128i occurrence = _mm_and_si128(
        findEnabled, _mm_and_si128(_mm_cmpeq_epi8(here, first),
                                   _mm_cmpeq_epi8(Load(block, at + lastOffset), last)));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(loneReturn, _mm_or_si128(entry, occurrence))));
}

#endif

}  // namespace

std::size_t NextRewriteCandidate(std::string_view block, std::string_view find, std::size_t from) {
    std::size_t at = from;
#if defined(__SSE2__)
    // The vector test looks one byte back, so position 0 is tested alone.
    if (at == 0 && !block.empty()) {
        if (IsCandidate(block, find, 0)) return 0;
        at = 1;
    }
    const std::size_t lastOffset = find.empty() ? 0 : find.size() - 1;
    const __m128i first = Bytes(find.empty() ? '\0' : find.front());
    const __m128i last = Bytes(find.empty() ? '\0' : find.back());
    const __m128i findEnabled = find.empty() ? _mm_setzero_si128() : _mm_set1_epi8(-1);
    // Every load stays inside the block; the last few positions are looked at one by one.
    const std::size_t reach = 16 + std::max<std::size_t>(lastOffset, 1);
    // For a `find` of 8 bytes, `lastOffset` is 7 and `reach` 23: the furthest load covers `at` + 7
    // to `at` + 22. The minimum of 1 makes room for the load at `at` + 1.
    for (; at + reach <= block.size(); at += 16) {
        const unsigned candidates = CandidatesAt(block, at, lastOffset, first, last, findEnabled);
        // The lowest set bit is the earliest position: the mask 0x28 has bits 3 and 5, and gives
        // `at` + 3.
        if (candidates != 0) return at + static_cast<std::size_t>(__builtin_ctz(candidates));
    }
#endif
    for (; at < block.size(); ++at) {
        if (IsCandidate(block, find, at)) return at;
    }
    return std::string_view::npos;
}

}  // namespace tarnwick
