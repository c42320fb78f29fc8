#pragma once
// Timing a step that takes microseconds: batches of reads long enough for the clock, several
// runs of them, the median and the best run per read.

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <vector>

namespace batch_timing {

// How many timed runs, each at least how long: the bench's two optional arguments
// `[runs] [min-ms-per-run]`, 9 runs of 200 ms when left out.
struct Plan {
    int runs = 9;
    double minMs = 200;
};

inline Plan planFrom(const QStringList& args)
{
    Plan plan;
    if (args.size() > 1)
        plan.runs = std::max(1, args.at(1).toInt());
    if (args.size() > 2)
        plan.minMs = std::max(1.0, args.at(2).toDouble());
    return plan;
}

struct Figures {
    double medianNs = 0;
    double minNs = 0;
    long iterations = 0;
};

// Runs `body` in batches of `iterations` reads, each batch at least `minMs` long (the
// count found by doubling), and reports the median and the best batch per read.
template <class Body> Figures measure(Body body, int runs, double minMs)
{
    using Clock = std::chrono::steady_clock;
    long iterations = 1;
    for (;;) {
        const auto start = Clock::now();
        for (long i = 0; i < iterations; ++i)
            body();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (ms >= minMs)
            break;
        iterations *= 2;
    }
    std::vector<double> perRead;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        for (long i = 0; i < iterations; ++i)
            body();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        perRead.push_back(ns / double(iterations));
    }
    std::sort(perRead.begin(), perRead.end());
    return Figures{perRead[perRead.size() / 2], perRead.front(), iterations};
}

} // namespace batch_timing
