// The demo jobsite built again in the same process replays the first build frame for frame: every
// body of the physics world (its position, rotation, velocities and mass) is the same after each
// frame of the timeline, for three builds one after another. Whatever a site leaves behind when it
// goes (process-wide timers and counters, the random generators, caches, pooled objects) must not
// reach the next one: the benchmarks build the site over and over in one process and compare the
// runs by their machines' poses.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "physics/Physics.h"
#include "platform/gfx/null/NullFactory.h"
#include "platform/physics/RigidBody.h"
#include "services/files/qwFileManager.h"
#include "tools/demo_jobsite/DemoJobsite.h"

namespace {

// Through the loader's dig, the hopper's pour into the truck and the clumps falling and settling,
// and past the frames the demo frame benchmark times (300 to 360).
constexpr int kFrames = 400;
constexpr int kBuilds = 3;

struct BodyState
{
    float values[14];
};

// Every body of the world, in the world's order.
std::vector<BodyState> Bodies()
{
    std::vector<kit::RigidBody*> bodies;
    Physics::GetInstance()->CollectAllBodies(bodies);
    std::vector<BodyState> states;
    states.reserve(bodies.size());
    for (const kit::RigidBody* body : bodies) {
        const qwVector3 p = body->GetPosition();
        const qwQuaternion q = body->GetRotation();
        const qwVector3 v = body->GetLinearVelocity();
        const qwVector3 w = body->GetAngularVelocity();
        states.push_back(
            {{p.x, p.y, p.z, q.w, q.v.x, q.v.y, q.v.z, v.x, v.y, v.z, w.x, w.y, w.z, body->GetMass()}});
    }
    return states;
}

// The world's bodies after each frame of the timeline from a fresh build.
std::vector<std::vector<BodyState>> RunSite()
{
    std::vector<std::vector<BodyState>> frames;
    demo::DemoSite site;
    EXPECT_TRUE(site.IsReady());
    if (!site.Build())
        return frames;
    site.RunTimeline(kFrames, [&frames] { frames.push_back(Bodies()); });
    return frames;
}

bool Same(const BodyState& a, const BodyState& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DemoReplay, TheSiteBuiltAgainInOneProcessReplaysFrameForFrame)
{
    std::error_code ec;
    std::filesystem::current_path(std::getenv("BF_GAME_DIR"), ec);
    ASSERT_FALSE(ec) << "no game data tree";
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    const std::unique_ptr<qwFileManager> files(qwFileManager::GetInstance());
    const std::vector<std::vector<BodyState>> first = RunSite();
    ASSERT_EQ(first.size(), std::size_t(kFrames));
    // The timeline made bodies of its own (loose dirt) on the way.
    EXPECT_GT(first.back().size(), first.front().size());
    for (int build = 1; build < kBuilds; ++build) {
        const std::vector<std::vector<BodyState>> again = RunSite();
        ASSERT_EQ(again.size(), std::size_t(kFrames)) << "build " << build + 1;
        for (std::size_t f = 0; f < again.size(); ++f) {
            const std::vector<BodyState>& a = first[f];
            const std::vector<BodyState>& b = again[f];
            std::size_t body = 0;
            while (body < a.size() && body < b.size() && Same(a[body], b[body]))
                ++body;
            if (body == a.size() && body == b.size())
                continue;
            ADD_FAILURE() << "build " << build + 1 << " parts from the first after frame " << f + 1 << ": "
                          << b.size() << " bodies against " << a.size() << ", the first that differs is body "
                          << body;
            break;
        }
    }
}

} // namespace
