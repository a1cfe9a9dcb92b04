// The order of the program's static objects: a manager in the static list finds the application
// object while it is built, and the application object is gone before any manager at exit.

#include "app/StaticManagers.h"
#include "tests/app/AppHarness.h"

#include <vector>

namespace bftest {
namespace {

// A manager of the static list that asks for the application object from its constructor and its
// destructor, as the scripting engine's start-up will.
struct ProbeManager
{
    struct Seen
    {
        const char* when;
        Brickfall* app;
    };
    static inline std::vector<Seen> seen;

    ProbeManager() { seen.push_back({"built", Brickfall::GetInstance()}); }
    ~ProbeManager() { seen.push_back({"destroyed", Brickfall::GetInstance()}); }
};

// The real managers with a probe before the first of them and one after the last.
struct ManagersWithProbes
{
    ProbeManager first;
    StaticManagers managers;
    ProbeManager last;
};

TEST(StaticObjects, ManagersFindTheApplicationWhileBuiltAndOutliveIt)
{
    ASSERT_EQ(Brickfall::GetInstance(), nullptr);
    ProbeManager::seen.clear();
    Brickfall* app = nullptr;
    {
        StaticObjects<ManagersWithProbes> statics;
        app = &statics.App();
        EXPECT_EQ(Brickfall::GetInstance(), app);
        EXPECT_NE(qwInputManager::GetInstance(), nullptr) << "the level manager made the input manager";
        ASSERT_EQ(ProbeManager::seen.size(), 2u);
        for (const ProbeManager::Seen& s : ProbeManager::seen)
            EXPECT_EQ(s.app, app) << s.when;
    }
    ASSERT_EQ(ProbeManager::seen.size(), 4u);
    for (std::size_t i = 2; i < 4; ++i)
        EXPECT_EQ(ProbeManager::seen[i].app, nullptr) << "the application object is destroyed first";
    EXPECT_EQ(Brickfall::GetInstance(), nullptr);
    delete qwSingleton<qwInputManager>::GetInstance();
}

} // namespace
} // namespace bftest
