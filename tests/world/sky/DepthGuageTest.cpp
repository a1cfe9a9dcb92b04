// The depth gauge: the stick under the mouse and the display's "depth" label beside the cursor,
// read from the current level's terrain whichever terrain that is now.

#include <string>
#include <vector>

#include "tests/world/sky/ArrowFixture.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "world/base/IHudWindow.h"
#include "world/base/WorldEnvironment.h"
#include "world/sky/qwDepthGuage.h"
#include "world/terrain/qwTerrain.h"

namespace bftest {
namespace {

// One frame of 1/30 s, the time handed to each scene update.
constexpr float kDt = 1.0f / 30.0f;
// The flat ground's map level, and the mouse at the centre of the null device's 800 x 600 view.
constexpr int kFlat = 128;
constexpr WorldPoint kMouse{400, 300};

// Records every call in order, so a test can check the sequence the gauge uses as well as the last
// shown state, position and text.
class TextBox : public IHudTextBox
{
public:
    void Show() override { calls.push_back("Show"), shown = true; }
    void Hide() override { calls.push_back("Hide"), shown = false; }
    void SetPosition(int x, int y) override
    {
        calls.push_back("SetPosition");
        position = {x, y};
    }
    void BringToFront() override { calls.push_back("BringToFront"); }
    void SetText(const std::string& t) override
    {
        calls.push_back("SetText");
        text = t;
    }

    std::vector<std::string> calls;
    bool shown = false;
    WorldPoint position;
    std::string text;
};

// Only "depth" finds a box; lookups counts every FindTextBox call, so a test can tell whether the
// gauge looks the label up once or on each frame.
class Hud : public IHudWindow
{
public:
    int GetCurrentVehicle() override { return 0; }
    IHudTextBox* FindTextBox(const std::string& name) override
    {
        ++lookups;
        return name == "depth" ? &depth : nullptr;
    }
    TextBox depth;
    int lookups = 0;
};

class DepthGauge : public ArrowStage
{
protected:
    void SetUp() override
    {
        ArrowStage::SetUp();
        dir.Write("detail.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
        // Flat ground with one high corner, so a vertex may be raised above the flat level.
        dir.Write("height.bmp", terrain_test::HeightMapBmp(33, 33, [](int c, int r) {
                      return static_cast<std::uint8_t>(c == 0 && r == 0 ? 255 : kFlat);
                  }));
        WriteBox("Resources/Levels/Models/world_barrier.qmf", {1, 20, 100}, 0.0f, "barrier");
        ASSERT_TRUE(level->AddTerrain("height.bmp", 64, 10, 64, "", "detail.bmp", 1, 3, ""));
        terrain = level->Terrain().Built();
        ASSERT_NE(terrain, nullptr);
        // The gauge's ray starts from the recorded mouse; at the view centre it runs straight down
        // the camera's line of sight, so it meets the vertex under the camera.
        recorder.mouse = kMouse;
        level->AddDepthGuage();
        gauge = level->Sky().DepthGuage();
        ASSERT_NE(gauge, nullptr);
    }
    void TearDown() override
    {
        // The level manager drops its pointer to this fixture's hud before the stage is torn down.
        levels->SetGameWindow(nullptr);
        ArrowStage::TearDown();
    }

    // The camera 20 m above the vertex, looking straight down at it.
    qwVector3 LookDownAt(int column, int row)
    {
        const qwVector3 p = terrain->GetVertexPosition(column, row, qwTerrain::kGround);
        // Looking straight down, the usual up of +y would lie along the view, so +z serves as up.
        Look(p + qwVector3(0, 20, 0), p, {0, 0, 1});
        return p;
    }

    qwTerrain* terrain = nullptr;
    qwDepthGuage* gauge = nullptr;
    Hud hud;
};

TEST_F(DepthGauge, TheLabelReadsHowDeepTheGroundUnderTheMouseWasDugBesideTheCursor)
{
    levels->SetGameWindow(&hud);
    // An untouched vertex's starting height: the flat ground the dug vertex is measured against.
    const float flat = terrain->GetInitialHeight(16, 16);
    // Lowered 1.26 m, the label shows one decimal: "1.3".
    terrain->MoveVertex(-1.26f, 8, 8);
    // Raised 1 m, this vertex gives a depth that the label clamps to "0.0".
    terrain->MoveVertex(1.0f, 20, 20);

    const qwVector3 dug = LookDownAt(8, 8);
    UpdateScene(kDt);
    EXPECT_EQ(hud.depth.text, "1.3");
    EXPECT_TRUE(hud.depth.shown);
    // The label sits 25 px right of and 45 px above the cursor.
    EXPECT_EQ(hud.depth.position.x, kMouse.x + 25);
    EXPECT_EQ(hud.depth.position.y, kMouse.y - 45);
    // A single update makes these four calls in this order.
    EXPECT_EQ(hud.depth.calls, (std::vector<std::string>{"SetPosition", "Show", "BringToFront", "SetText"}));
    const qwVector3 stick = WorldPosition(*gauge->GetStick());
    EXPECT_NEAR(stick.x, dug.x, 1e-3f);
    // The stick stands at the dug height, flat - 1.26, not at the starting height.
    EXPECT_NEAR(stick.y, flat - 1.26f, 1e-3f);
    EXPECT_NEAR(stick.z, dug.z, 1e-3f);
    EXPECT_TRUE(gauge->GetStick()->IsVisible());

    // Over raised ground the depth is never below nothing; the label is looked up only once.
    LookDownAt(20, 20);
    UpdateScene(kDt);
    EXPECT_EQ(hud.depth.text, "0.0");
    // Only the mouse moves: the label follows to 120 + 25 = 145, 90 - 45 = 45.
    recorder.mouse = {120, 90};
    UpdateScene(kDt);
    EXPECT_EQ(hud.depth.position.x, 145);
    EXPECT_EQ(hud.depth.position.y, 45);
    // Three updates, yet one lookup: the label is found once and kept.
    EXPECT_EQ(hud.lookups, 1);
}

TEST_F(DepthGauge, OverTheSkyTheStickAndLabelHide)
{
    levels->SetGameWindow(&hud);
    LookDownAt(10, 10);
    UpdateScene(kDt);
    ASSERT_TRUE(hud.depth.shown);
    const qwVector3 eye = camera->GetPosition();
    // Straight up from the same place, the ray meets no ground.
    Look(eye, eye + qwVector3(0, 1, 0), {0, 0, 1});
    UpdateScene(kDt);
    EXPECT_FALSE(hud.depth.shown);
    EXPECT_FALSE(gauge->GetStick()->IsVisible());
}

TEST_F(DepthGauge, WithoutADisplayTheLabelIsNotTouchedAndTheStickNotShown)
{
    // No game window was set, so the hud is never asked for its label.
    LookDownAt(10, 10);
    UpdateScene(kDt);
    EXPECT_TRUE(hud.depth.calls.empty());
    EXPECT_EQ(hud.lookups, 0);
    EXPECT_FALSE(gauge->GetStick()->IsVisible());
}

TEST_F(DepthGauge, AReplacedTerrainIsTheOneRead)
{
    levels->SetGameWindow(&hud);
    LookDownAt(8, 8);
    UpdateScene(kDt);
    EXPECT_EQ(hud.depth.text, "0.0");
    // The first terrain is freed with its replacement: reading it would fault under the address
    // sanitizer.
    ASSERT_TRUE(level->AddTerrain("height.bmp", 64, 10, 64, "", "detail.bmp", 1, 3, ""));
    qwTerrain* second = level->Terrain().Built();
    ASSERT_NE(second, nullptr);
    second->GetInitialHeight(0, 0);
    second->MoveVertex(-2.0f, 8, 8);
    // LookDownAt reads its vertex from this member, so it must point at the new terrain.
    terrain = second;
    LookDownAt(8, 8);
    UpdateScene(kDt);
    // The 2 m dug into the second terrain is read, not the first terrain's untouched 0.0.
    EXPECT_EQ(hud.depth.text, "2.0");
}

TEST_F(DepthGauge, OneGaugeALevelAndRemovingItPutsTheLabelAway)
{
    const std::size_t objects = level->Scene().Root()->GetObjectCount();
    // A second add keeps the same gauge and puts nothing more under the scene root.
    level->AddDepthGuage();
    EXPECT_EQ(level->Sky().DepthGuage(), gauge);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), objects);
    EXPECT_EQ(gauge->FindByName("Stick"), gauge->GetStick());

    levels->SetGameWindow(&hud);
    LookDownAt(8, 8);
    UpdateScene(kDt);
    ASSERT_TRUE(hud.depth.shown);
    level->RemoveDepthGuage();
    EXPECT_EQ(level->Sky().DepthGuage(), nullptr);
    EXPECT_FALSE(hud.depth.shown);
    // Removing the gauge takes its one object from the root and hides the label.
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), objects - 1);
    // Removing when none is left changes nothing; adding again makes a new gauge.
    level->RemoveDepthGuage();
    level->AddDepthGuage();
    EXPECT_NE(level->Sky().DepthGuage(), nullptr);
}

} // namespace
} // namespace bftest
