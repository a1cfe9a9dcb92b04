#pragma once
// The console reporter of the benchmarks that end with ratios: it keeps each case's best real time
// per iteration by name (over its repetitions: on a shared machine the best run is the one least
// disturbed), so main can print one case's time over another's after the table.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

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
    // One line "label: ratio (target <= t)", marked when the target is missed; nothing when a case
    // did not run.
    void PrintRatio(const char* label, const std::string& a, const std::string& b, double target) const
    {
        if (const double ratio = Ratio(a, b); ratio > 0)
            std::printf("%s: %.3f (target <= %.2f)%s\n", label, ratio, target, ratio <= target ? "" : "  MISSED");
    }

    std::map<std::string, double> times;
};

} // namespace bfbench
