// The main of every test program. A test that skipped proved nothing, so a program in which one
// skipped and none failed does not end as a pass: it ends with kSkippedExit, which CTest is told
// means "skipped" (SKIP_RETURN_CODE), and the run's summary lists it among the tests that did not
// run. A test the build is meant to run may not skip at all: BF_MUST_RUN holds a filter in
// GoogleTest's form ("*", "Suite.*:Other.Name", "*-Suite.MaySkip"), and a skipped test it matches
// fails the program, so CTest counts it as failed.

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int kSkippedExit = 77;

// Whether name matches one of the filters: '*' any run of characters, '?' any one, ':' between
// filters.
bool Matches(const char* pattern, const char* name)
{
    if (*pattern == '\0' || *pattern == ':')
        return *name == '\0';
    if (*pattern == '*')
        return Matches(pattern + 1, name) || (*name != '\0' && Matches(pattern, name + 1));
    if (*name == '\0' || (*pattern != '?' && *pattern != *name))
        return false;
    return Matches(pattern + 1, name + 1);
}

bool MatchesAny(const std::string& filters, const std::string& name)
{
    for (std::size_t start = 0; start <= filters.size();) {
        const std::size_t end = std::min(filters.find(':', start), filters.size());
        if (end > start && Matches(filters.c_str() + start, name.c_str()))
            return true;
        start = end + 1;
    }
    return false;
}

// GoogleTest's filter form: positive patterns, then optionally '-' and the negative ones.
bool MatchesFilter(const std::string& filter, const std::string& name)
{
    const std::size_t dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? "" : filter.substr(dash + 1);
    return MatchesAny(positive.empty() ? "*" : positive, name) && !MatchesAny(negative, name);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (result != 0 || unit.skipped_test_count() == 0)
        return result;
    const char* mustRun = std::getenv("BF_MUST_RUN");
    int required = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!test.result()->Skipped())
                continue;
            const std::string name = std::string(suite.name()) + "." + test.name();
            if (mustRun && MatchesFilter(mustRun, name)) {
                std::printf("[  FAILED  ] %s skipped, but this build is meant to run it (BF_MUST_RUN=%s)\n",
                            name.c_str(), mustRun);
                ++required;
            }
        }
    }
    std::fflush(stdout);
    return required > 0 ? 1 : kSkippedExit;
}
