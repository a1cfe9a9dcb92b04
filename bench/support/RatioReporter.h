#pragma once
// The console reporter of the benchmarks that end with ratios: it keeps each case's best real time
// per iteration by name (over its repetitions: on a shared machine the best run is the one least
// disturbed), so main can print one case's time over another's after the table.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/Outcome.h"

namespace bfbench {

class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred)
                continue;
            const double t = r.GetAdjustedRealTime();
            const auto it = times.find(r.benchmark_name());
            if (it == times.end() || t < it->second)
                times[r.benchmark_name()] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // a's time over b's; 0 when either did not run or b took no time.
    double Ratio(const std::string& a, const std::string& b) const
    {
        const auto x = times.find(a), y = times.find(b);
        return x != times.end() && y != times.end() && y->second > 0 ? x->second / y->second : 0.0;
    }
    // a's time over b's, or 0 after the line "label: not run", which fails the program's status.
    double RatioOrNotRun(const char* label, const std::string& a, const std::string& b) const
    {
        const double ratio = Ratio(a, b);
        if (ratio <= 0) {
            NoteFailedComparison();
            std::printf("%s: not run\n", label);
        }
        return ratio;
    }
    // One line "label: ratio (target <= t)", marked when the target is missed; "label: not run"
    // when either case did not run or took no time, which fails the program's status.
    void PrintRatio(const char* label, const std::string& a, const std::string& b, double target) const
    {
        const double ratio = RatioOrNotRun(label, a, b);
        if (ratio <= 0)
            return;
        std::printf("%s: %.3f (target <= %.2f)%s\n", label, ratio, target, ratio <= target ? "" : "  MISSED");
    }

    std::map<std::string, double> times;
};

} // namespace bfbench
