// The assembled game fills every slot of the lower libraries' environments: after Init on the
// start-up path the game binary takes, no slot answers with its do-nothing base, and the slots the
// application filled are empty again once it goes.

#include "tests/app/AppHarness.h"

#include "game/base/GameEnvironment.h"
#include "physics/base/PhysicsEnvironment.h"
#include "services/base/ServicesEnvironment.h"
#include "vehicles/base/VehicleEnvironment.h"

#include <typeinfo>
#include <utility>

namespace bftest {
namespace {

// Whether the slot holds the do-nothing base its interface falls back to.
template <typename Interface> bool IsBase(Interface& slot)
{
    return typeid(slot) == typeid(Interface);
}

// Each slot by name, with whether it is still at its do-nothing base.
std::vector<std::pair<std::string, bool>> SlotsAtTheirBase()
{
    const PhysicsEnvironment& physics = PhysicsEnvironment::Get();
    const ServicesEnvironment& services = ServicesEnvironment::Get();
    const game::Environment& game = game::Environment::Get();
    const WorldEnvironment& world = game.World();
    return {
        {"physics objects", IsBase(physics.Objects())},
        {"physics debug lines", IsBase(physics.DebugLines())},
        {"services GUI sound", IsBase(services.GuiSound())},
        {"services messages", IsBase(services.Messages())},
        {"vehicles world", IsBase(VehicleEnvironment::Get().World())},
        {"game app", IsBase(game.App())},
        {"world scripts", IsBase(world.Scripts())},
        {"world mission", IsBase(world.Mission())},
        {"world app", IsBase(world.App())},
        {"world jobsite", IsBase(world.Jobsite())},
    };
}

TEST_F(AppHarness, InitLeavesNoEnvironmentSlotAtItsDoNothingBase)
{
    InitApp();
    for (const auto& [slot, atBase] : SlotsAtTheirBase())
        EXPECT_FALSE(atBase) << slot << " is still the do-nothing base after Init";
    // The display is the one slot a started job fills, not start-up.
    EXPECT_FALSE(game::Environment::Get().HasDisplay());
}

TEST_F(AppHarness, TheApplicationsSlotsAreEmptyOnceItGoes)
{
    InitApp();
    app->Shutdown();
    app.reset();
    const std::vector<std::pair<std::string, bool>> slots = SlotsAtTheirBase();
    for (const auto& [slot, atBase] : slots) {
        if (slot == "physics debug lines" || slot == "services GUI sound" || slot == "services messages" ||
            slot == "game app" || slot == "world app") {
            EXPECT_TRUE(atBase) << slot << " outlived the application";
        }
    }
}

} // namespace
} // namespace bftest
