#pragma once
// Two sides of one comparison timed in alternation inside each repetition, so that whatever else
// the shared machine does falls on both alike. Each repetition gives one ratio (the first side's
// time over the second's, processor or real); the report is the median of those ratios and of each
// side's times. A ratio is only printed when every repetition's two results agreed, and the report
// says how they were compared (SetCheck), so a reader sees what makes the two sides' work equal.
// A comparison without a ratio (a side not run, results that differ) fails the program's status.

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/Outcome.h"

namespace bfbench {

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class PairedRuns
{
public:
    // What the sides are timed by: the calling thread's processor time, or the real time passed,
    // for work that other threads do too (a GL driver's rasterisers).
    enum class Clock
    {
        Processor,
        Real,
    };
    explicit PairedRuns(Clock clock = Clock::Processor) : clock_(clock) {}

    // What same() or Record's flag checks, in words: printed with the ratio, or with the refusal.
    void SetCheck(std::string check) { check_ = std::move(check); }

    // One repetition: iterations rounds of (a, b), the order swapped every round. After the rounds,
    // untimed, same() compares what the two sides produced (for example hashes of their bytes).
    template <typename A, typename B, typename Same> void Repetition(int iterations, A&& a, B&& b, Same&& same)
    {
        double ta = 0, tb = 0;
        auto timed = [this](auto& f, double& total) {
            const double t0 = Now();
            f();
            total += Now() - t0;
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
        Record(ta / iterations, tb / iterations, same());
    }

    // One repetition that the caller timed itself with Now(): each side's time per unit of work,
    // and whether their results agreed.
    void Record(double a, double b, bool same)
    {
        if (!same)
            mismatch_ = true;
        if (!(a > 0) || !(b > 0))
            noTime_ = true;
        a_.push_back(a);
        b_.push_back(b);
        ratios_.push_back(b > 0 ? a / b : 0);
    }

    // Seconds on this object's clock.
    double Now() const
    {
        timespec t;
        clock_gettime(clock_ == Clock::Real ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    // Every repetition's results agreed and both sides took time in each.
    bool Agreed() const { return !mismatch_ && !noTime_ && !ratios_.empty(); }
    double MedianRatio() const { return Median(ratios_); }

    // How Print shows each side's time.
    enum class Unit
    {
        Milli,
        Micro,
    };

    // "label: a ms / b ms = ratio (target <= t)" with the medians, or why there is no ratio (which
    // also fails the program's status); a negative target prints none.
    void Print(const char* label, double target = -1, Unit unit = Unit::Milli) const
    {
        const std::string check = check_.empty() ? "no check of equal work given" : check_;
        if (!Agreed()) {
            NoteFailedComparison();
            if (mismatch_)
                std::printf("%s: the two sides' results differ (%s), no ratio\n", label, check.c_str());
            else if (noTime_)
                std::printf("%s: a side took no time in a repetition (not run), no ratio\n", label);
            else
                std::printf("%s: not run\n", label);
            return;
        }
        const double ratio = MedianRatio();
        std::string goal;
        if (target >= 0) {
            char text[64];
            std::snprintf(text, sizeof text, " (target <= %.2f)%s", target, ratio <= target ? "" : "  MISSED");
            goal = text;
        }
        const double scale = unit == Unit::Micro ? 1e6 : 1e3;
        const char* name = unit == Unit::Micro ? "us" : "ms";
        std::printf("%s: %.2f %s / %.2f %s %s, median ratio %.3f over %zu paired repetitions%s\n", label,
                    Median(a_) * scale, name, Median(b_) * scale, name,
                    clock_ == Clock::Real ? "real time" : "processor time", ratio, ratios_.size(), goal.c_str());
        std::printf("  check: %s; held in all %zu repetitions\n", check.c_str(), ratios_.size());
    }

private:
    // Processor time is the calling thread's, in the kernel (page faults, copies out of the page
    // cache) and out of it: on a machine shared with builds, waiting for a processor is not the
    // work being compared.
    Clock clock_;

    std::string check_;
    std::vector<double> a_, b_, ratios_;
    bool mismatch_ = false;
    bool noTime_ = false;
};

} // namespace bfbench
