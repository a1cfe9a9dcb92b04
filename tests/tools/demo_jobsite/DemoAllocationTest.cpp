// The demo jobsite at work takes nothing from the heap: 300 frames of its timeline in which the
// scoop loader drives into the dig zone, digs, lifts and backs away, the hopper pours into the dump
// truck, loose dirt falls and settles and the machines' exhaust and the dirt's dust are alive.
// Every operator new of the frames' thread is counted (the sound thread's are its own); with
// BF_TRACE_ALLOC=1 each prints where it came from.
//
// The frames keep the game's pace: none runs ahead of the wall clock by more than the frame step.
// The sounds play on the wall clock, so a timeline run faster than the game runs it would start
// the digger's scrapes faster than they end, and so more of them at once than the game ever
// plays (the game's frames never outrun the clock), each beyond the spares a new sound; whether
// that happened inside the count would be decided by the machine's speed, not by the frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/files/qwFileManager.h"
#include "tests/support/heap/HeapCounter.h"
#include "tools/demo_jobsite/DemoJobsite.h"
#include "vehicles/base/qwVehicle.h"
#include "world/dirt/MagicDirt.h"
#include "world/dirt/qwHopper.h"
#include "world/level/qwLevel.h"
#include "world/particles/ParticleManager.h"

namespace {

// The loader has dug for a second and the truck stands under the hopper's chute; the count ends
// before the loaded truck is taken to the dump zone.
constexpr int kFirstCounted = 90;
constexpr int kCounted = 300;

int LiveEmitters()
{
    int live = 0;
    if (ParticleManager* particles = ParticleManager::GetInstance())
        for (const ParticleManager::Record& r : particles->GetRecords())
            live += r.attached;
    return live;
}

// On the null device and on the headless OpenGL device, whose own bookkeeping runs on the frames'
// thread too.
class DemoAllocations : public ::testing::TestWithParam<bool>
{
};

TEST_P(DemoAllocations, ThreeHundredFramesOfDiggingDrivingAndPouringAllocateNothing)
{
    std::error_code ec;
    std::filesystem::current_path(std::getenv("BF_GAME_DIR"), ec);
    ASSERT_FALSE(ec) << "no game data tree";
    const bool gl = GetParam();
    std::unique_ptr<gfx::gl::HeadlessWindowHost> window;
    if (gl) {
        gfx::gl::InstallHeadless();
        window = std::make_unique<gfx::gl::HeadlessWindowHost>(800, 600);
    } else {
        gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    }
    const std::unique_ptr<qwFileManager> files(qwFileManager::GetInstance());
    {
        demo::DemoSite site(window.get());
        ASSERT_TRUE(site.IsReady());
        // As the game runs: the device keeps no log of its calls.
        site.GetGraphics()->GetDevice()->GetTestControl()->Log().SetEnabled(false);
        ASSERT_TRUE(site.Build());
        const MagicDirt* dirt = site.GetLevel()->Dirt().Validator();
        ASSERT_NE(dirt, nullptr);
        const auto* hopper = dynamic_cast<const qwHopper*>(site.GetLevel()->FindObject("Hopper"));
        ASSERT_NE(hopper, nullptr);

        MagicDirt::Counts clumpsBefore;
        int dropsBefore = 0;
        qwVector3 loaderBefore;
        int mostEmitters = 0;
        std::size_t allocations = 0;
        const auto start = std::chrono::steady_clock::now();
        const std::function<void()> afterFrame = [&] {
            const int frame = site.GetFrame();
            std::this_thread::sleep_until(start + std::chrono::duration<double>(frame * demo::kFrame));
            if (frame == kFirstCounted) {
                clumpsBefore = dirt->GetCounts();
                dropsBefore = hopper->GetDropCount();
                loaderBefore = demo::DemoSite::ChassisPosition(*site.GetVehicle(demo::kScoopLoader));
                bftest::HeapCounter::Start();
            } else if (frame > kFirstCounted) {
                mostEmitters = std::max(mostEmitters, LiveEmitters());
                if (frame == kFirstCounted + kCounted)
                    allocations = bftest::HeapCounter::Stop();
            }
        };
        site.RunTimeline(kFirstCounted + kCounted, afterFrame);
        ASSERT_EQ(site.GetFrame(), kFirstCounted + kCounted);

        EXPECT_EQ(allocations, 0u) << "run with BF_TRACE_ALLOC=1 to see where each comes from";
        // The frames did the work they are meant to show.
        const MagicDirt::Counts clumps = dirt->GetCounts();
        EXPECT_GT(clumps.made, clumpsBefore.made) << "no loose dirt was made";
        EXPECT_GT(clumps.settled + clumps.pickedUp, clumpsBefore.settled + clumpsBefore.pickedUp);
        EXPECT_GT(hopper->GetDropCount(), dropsBefore) << "the hopper did not pour";
        const qwVector3 loaderAfter = demo::DemoSite::ChassisPosition(*site.GetVehicle(demo::kScoopLoader));
        EXPECT_GT((loaderAfter - loaderBefore).Length(), 3.0f) << "the loader did not drive";
        EXPECT_GE(mostEmitters, 2) << "no dust or exhaust was alive";
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DemoAllocations, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OpenGl" : "Null");
                         });

} // namespace
