// A stopwatch and a median for the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tarnwick::bench {

template <typename Work>
double Seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct MedianPair {
    double first = 0;
    double second = 0;
};

// Times `first` and `second` once a round, alternating which runs first so that neither
// always runs with the cache the other warmed; each returns false when it failed. Before
// each timed run, untimed, `prepare` runs (to empty a target folder, say). Nullopt when a
// run failed.
template <typename First, typename Second, typename Prepare>
std::optional<MedianPair> MediansOfAlternatingRounds(int rounds, First first, Second second,
                                                     Prepare prepare) {
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    bool ok = true;
    auto runFirst = [&] {
        prepare();
        firstTimes.push_back(Seconds([&] { ok = first() && ok; }));
    };
    auto runSecond = [&] {
        prepare();
        secondTimes.push_back(Seconds([&] { ok = second() && ok; }));
    };
    for (int round = 0; round < rounds && ok; ++round) {
        if (round % 2 == 0) {
            runFirst();
            runSecond();
        } else {
            runSecond();
            runFirst();
        }
    }
    if (!ok) return std::nullopt;
    return MedianPair{Median(firstTimes), Median(secondTimes)};
}

template <typename First, typename Second>
std::optional<MedianPair> MediansOfAlternatingRounds(int rounds, First first, Second second) {
    return MediansOfAlternatingRounds(rounds, first, second, [] {});
}

// The same for any number of works: each round runs every one once, starting one further on
// than the round before, so that each runs after each. The medians in the order of `works`.
inline std::optional<std::vector<double>> MediansOfRotatingRounds(
    int rounds, const std::vector<std::function<bool()>>& works,
    const std::function<void()>& prepare = [] {}) {
    std::vector<std::vector<double>> times(works.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t step = 0; step < works.size(); ++step) {
            const std::size_t which = (static_cast<std::size_t>(round) + step) % works.size();
            prepare();
            bool ok = false;
            times[which].push_back(Seconds([&] { ok = works[which](); }));
            if (!ok) return std::nullopt;
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& each : times) medians.push_back(Median(each));
    return medians;
}

}  // namespace tarnwick::bench
