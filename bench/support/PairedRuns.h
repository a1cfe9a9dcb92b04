#pragma once
// Two sides of one comparison timed in alternation inside each repetition, so that whatever else
// the shared machine does falls on both alike. Each repetition gives one ratio (the first side's
// processor time over the second's); the report is the median of those ratios and of each side's
// times. A ratio is only printed when every repetition's two results agreed.

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

namespace bfbench {

class PairedRuns
{
public:
    // One repetition: iterations rounds of (a, b), the order swapped every round. After the rounds,
    // untimed, same() compares what the two sides produced (for example hashes of their bytes).
    template <typename A, typename B, typename Same> void Repetition(int iterations, A&& a, B&& b, Same&& same)
    {
        double ta = 0, tb = 0;
        auto timed = [](auto& f, double& total) {
            const double t0 = ThreadSeconds();
            f();
            total += ThreadSeconds() - t0;
        };
        for (int i = 0; i < iterations; ++i) {
            if (i % 2 == 0) {
                timed(a, ta);
                timed(b, tb);
            } else {
                timed(b, tb);
                timed(a, ta);
            }
        }
        if (!same())
            mismatch_ = true;
        a_.push_back(ta / iterations);
        b_.push_back(tb / iterations);
        ratios_.push_back(tb > 0 ? ta / tb : 0);
    }

    bool Agreed() const { return !mismatch_ && !ratios_.empty(); }
    double MedianRatio() const { return Median(ratios_); }

    // "label: a ms / b ms = ratio (target <= t)" with the medians, or why there is no ratio.
    void Print(const char* label, double target) const
    {
        if (!Agreed()) {
            std::printf("%s: %s\n", label, mismatch_ ? "the two sides' results differ, no ratio" : "not run");
            return;
        }
        const double ratio = MedianRatio();
        std::printf(
            "%s: %.2f ms / %.2f ms processor time, median ratio %.3f over %zu paired repetitions (target <= %.2f)%s\n",
            label, Median(a_) * 1e3, Median(b_) * 1e3, ratio, ratios_.size(), target,
            ratio <= target ? "" : "  MISSED");
    }

private:
    // The processor time of the calling thread, in the kernel (page faults, copies out of the page
    // cache) and out of it: on a machine shared with builds, waiting for a processor is not the
    // work being compared.
    static double ThreadSeconds()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::vector<double> a_, b_, ratios_;
    bool mismatch_ = false;
};

} // namespace bfbench
