// The five states a computer-and-user pair is judged into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "report/report_texts.h"

namespace tarnwick {

// In the order the overview shows them.
enum class PairState : std::uint8_t { kCurrent, kPending, kNotConnected, kProblem, kSilent };

inline constexpr std::array<PairState, 5> kAllStates = {PairState::kCurrent, PairState::kPending,
                                                        PairState::kNotConnected,
                                                        PairState::kProblem, PairState::kSilent};

// How many pairs are in each state, indexed by the state.
using StateCounts = std::array<std::size_t, kAllStates.size()>;

inline std::size_t IndexOf(PairState state) { return static_cast<std::size_t>(state); }

// The German word, as the text, the JSON and the page show it.
inline const wchar_t* StateName(PairState state) {
    switch (state) {
        case PairState::kCurrent:
            return texts::kStateCurrent;
        case PairState::kPending:
            return texts::kStatePending;
        case PairState::kNotConnected:
            return texts::kStateNotConnected;
        case PairState::kProblem:
            return texts::kStateProblem;
        case PairState::kSilent:
            break;
    }
    return texts::kStateSilent;
}

// Pairs that are current or take their updates elsewhere need nothing from the administrator.
inline bool NeedsAttention(PairState state) {
    return state != PairState::kCurrent && state != PairState::kNotConnected;
}

}  // namespace tarnwick
