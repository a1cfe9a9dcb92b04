// A test program whose tests skipped ends with the status CTest counts as skipped, not passed, and a
// skip of a test that BF_MUST_RUN names ends it as failed, so a build meant to run a test cannot pass
// it by skipping. Seen from outside: this very program is run again with one of its tests made to
// skip.

#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kPlant = "BF_PLANT_A_SKIP";
constexpr const char* kSelf = "BF_SKIP_TEST_PROGRAM";

// Skips only in the runs below, which set kPlant; in this program's own run it passes.
TEST(Planted, SkipsWhenAsked)
{
    if (std::getenv(kPlant))
        GTEST_SKIP() << "planted";
}

TEST(Planted, Passes) {}

struct SkipCase
{
    const char* name;
    const char* filter;  // the tests the run takes
    bool plant;          // SkipsWhenAsked skips
    const char* mustRun; // BF_MUST_RUN, or none
    int status;          // the program's exit status
};

void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << c.name;
}

class SkipExit : public ::testing::TestWithParam<SkipCase>
{
};

// Sets a variable for the child's run and puts back what was there.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST_P(SkipExit, EndsTheProgramAsCTestMustCountIt)
{
    const SkipCase& c = GetParam();
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const ScopedVariable program(kSelf, self);
    const ScopedVariable plant(kPlant, c.plant ? "1" : nullptr);
    const ScopedVariable mustRun("BF_MUST_RUN", c.mustRun);
    const bftest::ToolRun run =
        bftest::RunTool(kSelf, {std::string("--gtest_filter=") + c.filter}, bftest::ToolErrors::Merge);
    EXPECT_EQ(run.status, c.status) << run.out;
}

constexpr int kSkipped = 77;

INSTANTIATE_TEST_SUITE_P(
    Runs, SkipExit,
    ::testing::Values(SkipCase{"NothingSkippedPasses", "Planted.*", false, "*", 0},
                      SkipCase{"ASkipIsNoPass", "Planted.*", true, nullptr, kSkipped},
                      SkipCase{"ASkipAloneIsNoPass", "Planted.SkipsWhenAsked", true, nullptr, kSkipped},
                      SkipCase{"ASkipEveryTestMustRunFails", "Planted.*", true, "*", 1},
                      SkipCase{"ASkipOfANamedTestFails", "Planted.*", true, "Planted.SkipsWhenAsked", 1},
                      SkipCase{"ASkipOfAnotherTestStaysASkip", "Planted.*", true, "Other.*", kSkipped},
                      SkipCase{"ASkipLeftOutOfTheFilterStaysASkip", "Planted.*", true, "*-Planted.SkipsWhenAsked",
                               kSkipped}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
