// Trees after placement: what a vehicle's hit does (braking, stump, falling quad, break sound,
// counting), the fall over the following updates, and what happens to the records when their level
// goes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>

#include "render/billboard/qwBillboard.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qw3DAlphaSorter.h"
#include "render/scene/qwSceneContexts.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/world/props/PropsFixture.h"
#include "world/base/IHudWindow.h"

namespace bftest {
namespace {

// Kind name of the wheel-less test vehicle registered in SetUp.
constexpr const char* kMachine = "TreeTestMachine";
constexpr content::Rgb kTree{0, 200, 0};

// HUD whose current vehicle index the tests set. In these tests 0 picks the added vehicle and 3
// does not.
class Hud : public IHudWindow
{
public:
    int GetCurrentVehicle() override { return current; }
    IHudTextBox* FindTextBox(const std::string&) override { return nullptr; }
    int current = 0;
};

class TreeTest : public PropsTest
{
protected:
    void SetUp() override
    {
        PropsTest::SetUp();
        content::ModelBuilder machine;
        // One box body named body_sim with mass 100, which Chassis looks up by name.
        machine.AddBox("body_sim", {2, 2, 4});
        machine.AddBody("body_sim", 100.0f);
        std::filesystem::create_directories(dir.Path() / "Test");
        ASSERT_TRUE(machine.Save(At("Test/Machine.qmf")));
        TestKindConfig config;
        config.model = "Test/Machine.qmf";
        config.wheels = 0;
        RegisterTestKind(kMachine, config);
        WriteBox(qwLevel::kTreeBoxModel, {1, 6, 1}, 0.0f, "trunk");
        // pine.tga is written, but pine_broken.tga never is; the break test relies on that.
        ASSERT_TRUE(content::Texture(At("pine.tga"), 8, 16, [](int, int) { return content::Rgba{0, 160, 0, 255}; }));
        level = MakeLevel();
        AddFlatTerrain(*level);
        // The level becomes current and the HUD is set, because tree hits consult both.
        levels->SetLevel(level.get(), false);
        levels->SetGameWindow(&hud);
    }

    void TearDown() override
    {
        // The HUD pointer is cleared before hud, a member, is destroyed.
        levels->SetGameWindow(nullptr);
        level.reset();
        PropsTest::TearDown();
    }

    // Breakable trees of the size at the dots; their billboards drawn once with the default view
    // (so their corners stand upright, the bottom edge along x).
    void PlantTrees(const std::vector<content::PlacementDot>& dots, float size = 2.0f, float damage = 3.0f)
    {
        ASSERT_TRUE(Map("trees.bmp", 33, 33, dots));
        ASSERT_TRUE(level->SetTreePlacementBitmap("trees.bmp"));
        // Smallest and largest are both size * 100, so every tree has exactly the given size.
        // Breakable is 1.
        level->AssignTreeToColor("pine.tga", kTree.r, kTree.g, kTree.b, size * 100, size * 100, 1, damage);
        level->PlaceTrees();
        // Rendering once sets the billboard corners that a falling quad copies.
        for (const auto& tree : trees->GetTrees()) {
            qwBillboard& billboard = *tree->billboard;
            billboard.CreateTree();
            billboard.SetWorldMatrix(math::Translation(billboard.GetPosition()));
            qwRenderContext ctx{Device(), manager.get()};
            billboard.Render(ctx);
        }
    }

    qwVehicle* AddVehicle(const qwVector3& velocity)
    {
        qwVehicle* vehicle = levels->AddVehicle(kMachine, 50, 50, {});
        EXPECT_NE(vehicle, nullptr);
        if (vehicle)
            Chassis(vehicle)->SetLinearVelocity(velocity);
        return vehicle;
    }

    static kit::RigidBody* Chassis(qwVehicle* vehicle) { return vehicle->FindBody("body_sim")->GetRigidBody(); }

    // The vehicle's chassis against the tree's box, as the box's callback receives it.
    bool Hit(int index, qwVehicle* vehicle)
    {
        const TreeManager::Tree& tree = *trees->GetTrees()[std::size_t(index)];
        // A is the chassis and B the box. isA = false says the callback's own object is B, the
        // box.
        CollisionEvent event = Impact(FirstPrimitive(vehicle), FirstPrimitive(tree.box), 5.0f);
        event.isA = false;
        // true only when the hit breaks a standing tree for the HUD's vehicle, as the tests below
        // show.
        return trees->OnTreeHit(index, event);
    }

    const TreeManager::Tree& Tree(int index) const { return *trees->GetTrees()[std::size_t(index)]; }

    // The falling quad's vertex positions as written.
    static std::vector<qwVector3> QuadVertices(const qwMesh& quad)
    {
        std::vector<qwVector3> out;
        std::uint8_t* vertices = nullptr;
        std::uint16_t* indices = nullptr;
        qwMeshSubset* subset = quad.GetSubset(0);
        if (!subset->LockSourceBuffers(&vertices, &indices))
            return out;
        for (int v = 0; v < 4; ++v) {
            float p[3];
            // Each vertex is 24 bytes, with the position as its first three floats.
            std::memcpy(p, vertices + v * 24, sizeof p);
            out.emplace_back(p[0], p[1], p[2]);
        }
        subset->UnlockSourceBuffers();
        return out;
    }

    Hud hud;
    std::shared_ptr<qwLevel> level;
};

struct BrakeCase
{
    // Speed along z before the hit, the tree's size, and the speed expected after it.
    float speed, size, after;
};

class TreeBraking : public TreeTest, public ::testing::WithParamInterface<BrakeCase>
{
};

TEST_P(TreeBraking, HitSlowsTheVehicleInUseByTheTreesSize)
{
    const BrakeCase& c = GetParam();
    PlantTrees({{5, 5, kTree}}, c.size);
    qwVehicle* vehicle = AddVehicle({0, 0, c.speed});
    EXPECT_TRUE(Hit(0, vehicle));
    const qwVector3 v = Chassis(vehicle)->GetLinearVelocity();
    EXPECT_NEAR(v.z, c.after, 1e-3);
    EXPECT_EQ(v.x, 0.0f);
}

// A standing vehicle stays at 0. The other cases pair different speeds and sizes with their
// expected result.
INSTANTIATE_TEST_SUITE_P(Table, TreeBraking,
                         ::testing::Values(BrakeCase{10, 2, 0}, BrakeCase{40, 2, 10}, BrakeCase{10, 0.2f, 2.5f},
                                           BrakeCase{80, 12, 5}, BrakeCase{0, 2, 0}));

TEST_F(TreeTest, BrokenTreeShowsItsStumpDropsAQuadAndIsCountedAtOnce)
{
    PlantTrees({{5, 5, kTree}, {9, 5, kTree}}, 2.0f, 3.0f);
    qwVehicle* vehicle = AddVehicle({0, 0, 40});
    const std::size_t inScene = level->Scene().Root()->GetObjectCount();
    // The log is cleared so that only sounds from this hit are counted.
    recorder.log.clear();
    ASSERT_TRUE(Hit(0, vehicle));

    const TreeManager::Tree& tree = Tree(0);
    EXPECT_TRUE(tree.broken);
    EXPECT_TRUE(tree.justBroken);
    // The broken tree's box becomes a phantom body.
    EXPECT_TRUE(Body(tree.box)->IsPhantomBody());
    EXPECT_EQ(trees->GetBrokenCount(), 1);
    EXPECT_FLOAT_EQ(trees->GetBrokenDamage(), 3.0f);
    // The tree's damage of 3 reaches the level's damages at once, before any update.
    EXPECT_FLOAT_EQ(level->GetDamages(), 3.0f);
    const qwTextureStage* stage = tree.billboard->GetMaterial().GetStage(0);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->texture, nullptr) << "pine_broken.tga was never written";

    ASSERT_NE(tree.fallingQuad, nullptr);
    // The falling quad joins the scene root.
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), inScene + 1);
    qwMeshSubset* subset = tree.fallingQuad->GetSubset(0);
    EXPECT_EQ(subset->GetVertexCount(), 4);
    EXPECT_EQ(subset->GetIndexCount(), 6);
    const std::vector<qwVector3> quad = QuadVertices(*tree.fallingQuad);
    ASSERT_EQ(quad.size(), 4u);
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(Near(quad[std::size_t(v)], tree.billboard->GetCorners()[v], 0.0f)) << v;
    EXPECT_GT(quad[2].y, quad[0].y + 1.0f) << "an upright tree";
    EXPECT_EQ(recorder.Lines("sound ").size(), 1u);
    EXPECT_EQ(recorder.Lines("sound ")[0].find(" at "), std::string::npos) << "not positioned";

    // A second hit before the next update changes nothing.
    EXPECT_FALSE(Hit(0, vehicle));
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), inScene + 1);
    EXPECT_EQ(recorder.Lines("sound ").size(), 1u);
    EXPECT_EQ(trees->GetBrokenCount(), 1);
    EXPECT_FALSE(Tree(1).broken);
}

TEST_F(TreeTest, OnlyVehiclesOfTheCurrentLevelBreakTrees)
{
    PlantTrees({{5, 5, kTree}});
    qwVehicle* vehicle = AddVehicle({0, 0, 10});
    // A plain box, not a vehicle, hits the tree.
    PhysicalObject* box = AddBox(*level, {40, 20, 40});
    CollisionEvent event = Impact(FirstPrimitive(box), FirstPrimitive(Tree(0).box), 5);
    EXPECT_FALSE(trees->OnTreeHit(0, event));
    EXPECT_FALSE(Tree(0).broken);
    EXPECT_FLOAT_EQ(Chassis(vehicle)->GetLinearVelocity().z, 10.0f);
    EXPECT_TRUE(recorder.Lines("sound ").empty());
    // Without a current level nothing breaks either.
    levels->SetLevel(MakeLevel().get(), false);
    EXPECT_FALSE(Hit(0, vehicle));
    EXPECT_FALSE(Tree(0).broken);
}

TEST_F(TreeTest, WithoutTheHudsVehicleATreeBreaksWithoutStumpQuadOrSound)
{
    PlantTrees({{5, 5, kTree}});
    qwVehicle* vehicle = AddVehicle({0, 0, 10});
    // No vehicle has index 3, so the HUD's vehicle is missing.
    hud.current = 3;
    EXPECT_FALSE(Hit(0, vehicle));
    EXPECT_TRUE(Tree(0).broken);
    EXPECT_TRUE(Body(Tree(0).box)->IsPhantomBody());
    EXPECT_EQ(Tree(0).fallingQuad, nullptr);
    EXPECT_TRUE(recorder.Lines("sound ").empty());
    EXPECT_FLOAT_EQ(Chassis(vehicle)->GetLinearVelocity().z, 10.0f);
}

TEST_F(TreeTest, BreakSoundsNeverRepeatThePreviousNumber)
{
    std::vector<content::PlacementDot> dots;
    // 100 dots, 25 per row, in rows 1 to 4.
    for (int n = 0; n < 100; ++n)
        dots.push_back({1 + n % 25, 1 + n / 25, kTree});
    PlantTrees(dots);
    // The vehicle stands still; it breaks each tree all the same.
    qwVehicle* vehicle = AddVehicle({0, 0, 0});
    recorder.log.clear();
    for (int n = 0; n < 100; ++n)
        ASSERT_TRUE(Hit(n, vehicle));
    const std::vector<std::string> sounds = recorder.Lines("sound ");
    ASSERT_EQ(sounds.size(), 100u);
    // How often each of the four sounds was used. Every one must appear.
    int used[4] = {};
    for (std::size_t n = 0; n < sounds.size(); ++n) {
        const std::regex line(R"(sound Sounds/Trees/TreeBreak([1-4])\.wav 0)");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(sounds[n], m, line)) << sounds[n];
        ++used[std::stoi(m[1]) - 1];
        if (n > 0) {
            EXPECT_NE(sounds[n], sounds[n - 1]) << n;
        }
    }
    for (int count : used)
        EXPECT_GT(count, 0);
    // The stored number is zero-based, so a last sound of TreeBreak3 leaves 2.
    EXPECT_EQ(TreeManager::GetLastBreakSound() + 1, std::stoi(sounds.back().substr(sounds.back().find("Break") + 5)));
}

TEST_F(TreeTest, QuadFallsTowardsThePushForOneSecondThenGoes)
{
    // Mode 3 is the one checked for the mission line at the end of the fall.
    levels->SetGameMode(3);
    PlantTrees({{5, 5, kTree}});
    qwVehicle* vehicle = AddVehicle({0, 0, 30});
    ASSERT_TRUE(Hit(0, vehicle));
    const TreeManager::Tree& tree = Tree(0);
    ASSERT_NE(tree.fallingQuad, nullptr);
    CollisionHandler& handler = *physics->GetCollisionHandler();
    const std::size_t entries = handler.GetEntryCount();
    // The bottom corner and the vector up to the top corner before the fall, kept to measure the
    // turn.
    const qwVector3 bottom = tree.corners[0];
    const qwVector3 top = tree.corners[2] - bottom;
    const std::size_t inScene = level->Scene().Root()->GetObjectCount();

    levels->Update(0.125f);
    EXPECT_EQ(handler.GetEntryCount(), entries - 1) << "the box's callback goes at the first update";
    EXPECT_FALSE(tree.justBroken);
    EXPECT_GT(tree.corners[2].z, bottom.z) << "the vehicle pushed along +z";
    for (int n = 1; n < 8; ++n)
        levels->Update(0.125f);
    // Turned about the bottom edge (along x) by 8 x 0.125 x 3.14 rad.
    const qwVector3 now = tree.corners[2] - tree.corners[0];
    // Signed angle in the y-z plane from the original top vector to the current one.
    const float turned = std::atan2(top.y * now.z - top.z * now.y, top.y * now.y + top.z * now.z);
    // Eight updates of 0.125 s at 3.14 rad a second make 3.14 rad.
    EXPECT_NEAR(std::fabs(turned), 3.14f, 0.001f);
    const std::vector<qwVector3> quad = QuadVertices(*tree.fallingQuad);
    EXPECT_TRUE(Near(quad[2], tree.corners[2], 0.0f));
    EXPECT_TRUE(Near(quad[0], bottom, 0.0f)) << "the bottom edge stays";
    EXPECT_EQ(recorder.Count("mission screw up"), 0);

    // The ninth update passes one second, so the quad goes and the mission line fires once.
    levels->Update(0.125f);
    EXPECT_EQ(tree.fallingQuad, nullptr);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), inScene - 1);
    EXPECT_EQ(recorder.Count("mission screw up"), 1) << "career mode";
    EXPECT_TRUE(tree.broken);
    levels->Update(0.125f);
    // Further updates do not repeat the mission line.
    EXPECT_EQ(recorder.Count("mission screw up"), 1);
}

TEST_F(TreeTest, ADestroyedLevelTakesItsFallingTreesWithIt)
{
    PlantTrees({{5, 5, kTree}, {7, 5, kTree}});
    qwVehicle* vehicle = AddVehicle({0, 0, 30});
    ASSERT_TRUE(Hit(0, vehicle));
    levels->Update(0.125f);
    auto next = MakeLevel();
    // true destroys the old level, which nulls its tree records and resets the broken count.
    levels->SetLevel(next.get(), true);
    EXPECT_TRUE(level->IsDestroyed());
    ASSERT_EQ(trees->GetTrees().size(), 2u);
    EXPECT_EQ(trees->GetTrees()[0], nullptr);
    EXPECT_EQ(trees->GetTrees()[1], nullptr);
    EXPECT_EQ(trees->GetBrokenCount(), 0);
    for (int n = 0; n < 10; ++n)
        levels->Update(0.125f); // ASan: nothing of the old level is touched
}

TEST_F(TreeTest, DamagesAddKnockedLoosePropsAndBrokenTrees)
{
    const std::string crate = WriteBox("Resources/Levels/Models/crate.qmf");
    ASSERT_TRUE(Map("props.bmp", 33, 33, {{20, 20, {9, 9, 9}}}));
    ASSERT_TRUE(level->SetQMFPlacementBitmap("props.bmp"));
    level->AssignQMFToColor(crate, 9, 9, 9, 0, 0, 0, 4, 0, 0, -1, 5);
    level->PlaceQMFs();
    PlantTrees({{5, 5, kTree}}, 2.0f, 3.0f);
    qwVehicle* vehicle = AddVehicle({0, 0, 30});
    ASSERT_TRUE(level->Props().ModelHandler()->OnImpact(
        400, Impact(FirstPrimitive(Named(*level, crate)[0]), FirstPrimitive(vehicle), 12)));
    ASSERT_TRUE(Hit(0, vehicle));
    // The crate's loose damage of 5 plus the tree's 3.
    EXPECT_FLOAT_EQ(level->GetDamages(), 8.0f);
}

TEST_F(TreeTest, StumpTextureNames)
{
    // The extension is replaced by _broken.tga. A name with no dot has the suffix appended whole.
    EXPECT_EQ(TreeManager::BrokenTexture("Trees/pine.tga"), "Trees/pine_broken.tga");
    EXPECT_EQ(TreeManager::BrokenTexture("pine.bmp"), "pine_broken.tga");
    EXPECT_EQ(TreeManager::BrokenTexture(".tga"), "_broken.tga");
    EXPECT_EQ(TreeManager::BrokenTexture("abc"), "abc_broken.tga");
    EXPECT_EQ(TreeManager::BrokenTexture(""), "_broken.tga");
}

} // namespace
} // namespace bftest
