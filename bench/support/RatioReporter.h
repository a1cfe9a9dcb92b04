#pragma once
// The console reporter of the benchmarks that end with ratios: it keeps each run's real time per
// iteration by name, so main can print one case's time over another's after the table.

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
        for (const Run& r : runs)
            if (r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // a's time over b's; 0 when either did not run or b took no time.
    double Ratio(const std::string& a, const std::string& b) const
    {
        const auto x = times.find(a), y = times.find(b);
        return x != times.end() && y != times.end() && y->second > 0 ? x->second / y->second : 0.0;
    }

    std::map<std::string, double> times;
};

} // namespace bfbench
