#pragma once
// One play of the game that every case of a suite reads: played once, from the suite's set-up,
// and let go after its last case. Base is the suite's own gtest base (a parameterised one), so
// the suite derives from SharedPlay<Suite, Base> alone.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/app/EndToEnd.h"

namespace bftest {

template <class Suite, class Base = ::testing::Test> class SharedPlay : public Base
{
public:
    static void TearDownTestSuite() { run.reset(); }

protected:
    // The steps played on a fresh game folder under the name, for at most that many seconds, after
    // prepare (when given) has put what the play needs in the folder; the game must end cleanly
    // (journey names the play in a failure).
    static void Play(const std::string& name, const std::string& steps, double seconds, const std::string& journey,
                     const std::function<void(EndToEndRun&)>& prepare = {})
    {
        run = std::make_unique<EndToEndRun>(name);
        if (prepare)
            prepare(*run);
        exited = run->Run(steps, seconds);
        run->ExpectCleanExit(journey);
    }

    inline static std::unique_ptr<EndToEndRun> run;
    // Whether the game ended by itself within its time (false: it was killed).
    inline static bool exited = false;
};

} // namespace bftest
