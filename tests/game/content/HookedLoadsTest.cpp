// The hook crane on the shipped jobsites, by its controls: with the jobsites built by their scripts
// from the generated game folder, a crane parked beside each kind of load the jobsites place for
// lifting swings its boom over the load, lowers its hook onto it and catches it, lifts it 2 m,
// carries it round and sets it down, all through the keys its controls are wired to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <pybind11/embed.h>

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/math/WorldFrame.h"
#include "tests/game/content/SharedStage.h"
#include "vehicles/base/qwVehicle.h"

namespace {

constexpr float kPi = 3.14159265f;

struct LoadCase
{
    const char* site;
    const char* model;  // the prop's model file name
    float loadX, loadZ; // near where the site places one
    float craneX, craneZ;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.model << " on " << c.site;
}

qwVector3 Horizontal(const qwVector3& v)
{
    return {v.x, 0.0f, v.z};
}

// The signed turn from a to b about y, both horizontal: positive to the left as the world is drawn.
float TurnBetween(const qwVector3& a, const qwVector3& b)
{
    return std::remainder(math::Heading(b) - math::Heading(a), 2.0f * kPi);
}

class HookedLoads : public ::testing::TestWithParam<LoadCase>
{
protected:
    void SetUp() override
    {
        const LoadCase& c = GetParam();
        ASSERT_NO_FATAL_FAILURE(bfjobsite::BuildShared(c.site));
        load = FindLoad(c.model, c.loadX, c.loadZ);
        ASSERT_NE(load, nullptr) << "no " << c.model << " near " << c.loadX << ", " << c.loadZ;
        crane = Stage().levels->AddVehicle("CraneHook", c.craneX, c.craneZ, Stage().levels->GetStartRotation());
        ASSERT_NE(crane, nullptr);
        crane->SetControlsEnabled(true);
        ASSERT_NE(Body("hook"), nullptr);
        ASSERT_NE(Body("crane_cab"), nullptr);
    }
    void TearDown() override
    {
        for (const char* control : kControls)
            if (crane)
                bfjobsite::HoldControl(Level(), *crane, control, false);
        if (crane)
            Level().RemoveVehicle(crane);
    }

    static bfjobsite::JobsiteStage& Stage() { return bfjobsite::StageEnvironment::Stage(); }
    static qwLevel& Level() { return Stage().Level(); }
    static void Frames(int n) { Stage().Frames(n); }

    // The placed prop of that model nearest to (x, z).
    static PhysicalObject* FindLoad(const std::string& model, float x, float z)
    {
        PhysicalObject* best = nullptr;
        float nearest = 1e9f;
        for (PhysicalObject* object : Level().Objects().Physical()) {
            const kit::RigidBody* body = Rigid(object);
            if (!body || object->GetName().find(model) == std::string::npos)
                continue;
            const float d = std::hypot(body->GetPosition().x - x, body->GetPosition().z - z);
            if (d < nearest) {
                nearest = d;
                best = object;
            }
        }
        return nearest < 4.0f ? best : nullptr;
    }
    static kit::RigidBody* Rigid(const PhysicalObject* object)
    {
        PhysicsBody* body = object ? object->GetFirstBody() : nullptr;
        return body ? body->GetRigidBody() : nullptr;
    }
    kit::RigidBody* Body(const char* name) const
    {
        PhysicsBody* body = crane->FindBody(name);
        return body ? body->GetRigidBody() : nullptr;
    }
    qwVector3 LoadAt() const { return Rigid(load)->GetPosition(); }
    float LoadBottom() const { return Rigid(load)->GetAabb().min.y; }

    // What a mission script reads of the crane, the level's only vehicle.
    static int ScriptHookStatus()
    {
        namespace py = pybind11;
        const py::module_ plus = py::module_::import("plus");
        return plus.attr("getHookStatus")(plus.attr("getVehicle")(0)).cast<int>();
    }
    void Hold(const char* control, bool down) const { bfjobsite::Hands{crane}.Hold(control, down); }
    void Press(const char* control, int frames) const { bfjobsite::Hands{crane}.Press(control, frames); }
    template <class Done> bool HoldUntil(const char* control, int frames, Done done) const
    {
        return bfjobsite::Hands{crane}.HoldUntil(control, frames, done);
    }

    // Swings and runs the boom out or in until the hook hangs over the point: the cab turns by
    // "Cab Left" and "Cab Right", the boom runs out by "Extend Arm" and in by "Retract Arm", one
    // key at a time while it is off by more than the tolerance.
    bool AimAt(const qwVector3& target, float tolerance, int frames)
    {
        // "Cab Left" turns the boom to the left as the world is drawn; the keys are taken as named.
        const float before = Heading();
        Press("Cab Left", 6);
        Frames(6);
        EXPECT_GT(std::remainder(Heading() - before, 2.0f * kPi), 0.0f) << "\"Cab Left\" turned the boom right";
        int settled = 0;
        for (int f = 0; f < frames; ++f) {
            const qwVector3 axis = Horizontal(Body("crane_cab")->GetPosition());
            const qwVector3 toHook = Horizontal(Body("hook")->GetPosition()) - axis;
            const qwVector3 toTarget = Horizontal(target) - axis;
            const float turn = TurnBetween(toHook, toTarget);
            const float sideways = turn * toTarget.Length();
            const float outwards = toTarget.Length() - toHook.Length();
            const char* key = nullptr;
            if (std::fabs(sideways) > tolerance * 0.5f)
                key = turn > 0.0f ? "Cab Left" : "Cab Right";
            else if (std::fabs(outwards) > tolerance * 0.5f)
                key = outwards > 0.0f ? "Extend Arm" : "Retract Arm";
            if (key) {
                // Long pulls while far off; near it single frames, each let come to rest.
                settled = 0;
                const bool far = std::fabs(sideways) > 2.0f || std::fabs(outwards) > 2.0f;
                Press(key, far ? 4 : 1);
                Frames(far ? 2 : 8);
                continue;
            }
            Frames(1);
            if (++settled > 15 && (Horizontal(Body("hook")->GetPosition()) - Horizontal(target)).Length() < tolerance)
                return true;
        }
        return false;
    }
    float Heading() const
    {
        return math::Heading(Horizontal(Body("hook")->GetPosition() - Body("crane_cab")->GetPosition()));
    }

    static constexpr const char* kControls[] = {"Cab Left",        "Cab Right",       "Extend Arm",    "Retract Arm",
                                                "Raise Arm",       "Lower Arm",       "Raise Cable",   "Lower Cable",
                                                "Lower Outrigger", "Raise Outrigger", "Disengage Hook"};
    PhysicalObject* load = nullptr; // the level's
    qwVehicle* crane = nullptr;     // the level's
};

TEST_P(HookedLoads, TheCraneCatchesTheLoadLiftsItCarriesItAndSetsItDown)
{
    const qwVector3 start = LoadAt();
    const float ground = LoadBottom();
    // Standing on its outriggers, the hook wound up and the boom raised.
    Press("Lower Outrigger", 90);
    Press("Raise Cable", 25);
    Press("Raise Arm", 20);
    Frames(30);
    ASSERT_EQ(crane->GetHookStatus(), -1);

    ASSERT_TRUE(AimAt(start, 0.3f, 900)) << "the hook never hung over the load";
    ASSERT_TRUE(HoldUntil("Lower Cable", 300, [&] { return crane->GetHookStatus() == 1; }))
        << "the hook came down to " << Body("hook")->GetPosition().y << " without catching the load at " << LoadAt().y;
    EXPECT_EQ(crane->GetHookStatus(), 1);

    // Lifted 2 m clear of where it stood, hanging from the hook the whole way.
    bool held = true;
    EXPECT_TRUE(HoldUntil("Raise Cable", 450,
                          [&] {
                              held = held && crane->GetHookStatus() == 1;
                              return LoadBottom() > ground + 2.0f;
                          }))
        << "the load rose to " << LoadBottom() - ground << " m";
    Frames(30);
    EXPECT_TRUE(held);
    EXPECT_EQ(ScriptHookStatus(), 1);
    EXPECT_GT(LoadBottom(), ground + 1.8f);

    // Carried round a quarter turn.
    EXPECT_TRUE(HoldUntil("Cab Left", 450, [&] {
        held = held && crane->GetHookStatus() == 1;
        return (Horizontal(LoadAt()) - Horizontal(start)).Length() > 3.0f;
    }));
    Frames(30);
    EXPECT_TRUE(held);
    EXPECT_EQ(crane->GetHookStatus(), 1);

    // Let down until it rests on the ground, then let go.
    float last = LoadAt().y;
    EXPECT_TRUE(HoldUntil("Lower Cable", 450, [&] {
        const float y = LoadAt().y;
        const bool resting = std::fabs(y - last) < 0.002f && LoadBottom() < ground + 0.5f;
        last = y;
        return resting;
    }));
    Frames(15);
    Press("Disengage Hook", 2);
    EXPECT_EQ(crane->GetHookStatus(), -1);
    Frames(60);
    const qwVector3 end = LoadAt();
    EXPECT_GT((Horizontal(end) - Horizontal(start)).Length(), 3.0f);
    EXPECT_NEAR(LoadBottom(), Level().GetHeight(end.x, end.z), 0.3f);
    EXPECT_LT(Rigid(load)->GetLinearVelocity().Length(), 0.2f);
}

// Every load the shipped jobsites place for the hook crane: the Lumber Yard's skids, crates, AC
// units and logs, the Old Town's brick skids; each crane parked on open ground beside its load.
INSTANTIATE_TEST_SUITE_P(Shipped, HookedLoads,
                         ::testing::Values(LoadCase{"Lumber Yard", "plywood_skid", 58, 92, 48, 92},
                                           LoadCase{"Lumber Yard", "wood_crate", 62, 130, 62, 120},
                                           LoadCase{"Lumber Yard", "ac_unit", 88, 140, 88, 130},
                                           LoadCase{"Lumber Yard", "log1", 176, 76, 176, 66},
                                           LoadCase{"Lumber Yard", "log2", 188, 76, 188, 66},
                                           LoadCase{"Lumber Yard", "log3", 200, 76, 200, 66},
                                           LoadCase{"Old Town", "brick_skid_v2", 226, 160, 226, 150}),
                         [](const auto& info) { return std::string(info.param.model); });

} // namespace
