// The assembled game fills every slot of the lower libraries' environments: after Init on the
// start-up path the game binary takes, no slot answers with its do-nothing base, and the slots the
// application filled are empty again once it goes. Where a lower library answers a setting of the
// player's without the application, its answer is the application's own default, and once the
// application is there every library answers the application's setting.

#include "tests/app/AppHarness.h"

#include "game/base/AppHooks.h"
#include "game/base/GameEnvironment.h"
#include "physics/base/PhysicsEnvironment.h"
#include "services/base/BrickfallConfig.h"
#include "services/base/ServicesEnvironment.h"
#include "vehicles/base/VehicleEnvironment.h"
#include "vehicles/base/VehicleWorldServices.h"
#include "world/base/IWorldApp.h"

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

// The player's graphic detail: 0 low, 1 medium, 2 high.
constexpr int kHighDetail = 2;

TEST_F(AppHarness, EveryLayerDefaultsToHighGraphicDetail)
{
    const IWorldApp worldApp;
    const game::AppHooks gameApp;
    VehicleWorldServices noJobsite;
    EXPECT_EQ(worldApp.GetGraphicDetail(), kHighDetail) << "the world's application interface";
    EXPECT_EQ(gameApp.GetGraphicDetail(), kHighDetail) << "the game's application interface";
    EXPECT_EQ(noJobsite.GraphicDetail(), kHighDetail) << "the vehicles' jobsite";
    EXPECT_EQ(qw::BrickfallSettings{}.graphicDetail, kHighDetail) << "the settings file's record";
    EXPECT_EQ(app->GetGraphicDetail(), kHighDetail) << "the application before it read its settings";
    // The empty working folder holds no settings file: start-up leaves the default.
    InitApp();
    EXPECT_EQ(app->GetGraphicDetail(), kHighDetail) << "the application started without a settings file";
}

class GraphicDetailReach : public AppHarness, public testing::WithParamInterface<int>
{
};

TEST_P(GraphicDetailReach, EveryLayerAnswersTheApplicationsSetting)
{
    InitApp();
    const int detail = GetParam();
    app->SetGraphicDetail(detail);
    EXPECT_EQ(game::Environment::Get().App().GetGraphicDetail(), detail) << "the game";
    EXPECT_EQ(game::Environment::Get().World().App().GetGraphicDetail(), detail) << "the world";
    EXPECT_EQ(VehicleEnvironment::Get().World().GraphicDetail(), detail) << "the vehicles";
}

INSTANTIATE_TEST_SUITE_P(LowMediumHigh, GraphicDetailReach, testing::Values(0, 1, 2));

} // namespace
} // namespace bftest
