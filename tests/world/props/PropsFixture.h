#pragma once
// The props and trees tests' stage: the level tests' stage with a tree manager and a voice-over
// manager of their own, both random generators back at their start, and writers of flat terrains,
// placement maps and prop models under the working folder.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/CollisionHandler.h"
#include "services/base/qwRandom.h"
#include "tests/world/level/LevelFixture.h"
#include "tools/content/WorldFixtures.h"
#include "world/props/PottyManager.h"
#include "world/props/TreeManager.h"
#include "world/props/qwModelBatch.h"
#include "world/props/qwModelHandler.h"
#include "world/props/qwTreePosBatch.h"
#include "world/terrain/qwTerrain.h"

namespace bftest {

class PropsTest : public LevelTest
{
protected:
    static constexpr const char* kBox = "Resources/Levels/Models/box.qmf";

    void SetUp() override
    {
        LevelTest::SetUp();
        trees = std::make_unique<TreeManager>();
        potties = std::make_unique<PottyManager>();
        qw::ResetRuntimeRand();
        SeedRandom(1);
        TreeManager::ResetLastBreakSound();
        PottyManager::ResetLastLine();
        ASSERT_TRUE(content::Texture(At("detail.bmp"), 8, 8, [](int, int) {
            return content::Rgba{128, 128, 128, 255};
        }));
        WriteBox(kBox);
    }

    void TearDown() override
    {
        potties.reset();
        trees.reset();
        LevelTest::TearDown();
    }

    // A flat terrain of side x side samples covering size x size metres.
    qwTerrain* AddFlatTerrain(qwLevel& level, int side = 33, float size = 64.0f)
    {
        EXPECT_TRUE(content::HeightMap(At("height.bmp"), side, side, content::Flat(100)));
        EXPECT_TRUE(level.AddTerrain("height.bmp", size, 10.0f, size, "", "detail.bmp", 1, 3, ""));
        return level.Terrain().Built();
    }

    // The path of a file in the working folder, for the content writers.
    std::string At(const std::string& name) const { return (dir.Path() / name).string(); }

    bool Map(const std::string& path, int width, int height, const std::vector<content::PlacementDot>& dots,
             content::PlacementBits bits = content::PlacementBits::Bgr24) const
    {
        return content::PlacementMap(At(path), width, height, dots, bits);
    }

    // A model of two box bodies side by side (mass 10 each) with the attachment points given.
    std::string WriteTwoBodies(const std::string& path,
                               const std::vector<std::pair<std::string, content::Vec3>>& points = {})
    {
        content::ModelBuilder model;
        model.AddBox("left", {1, 1, 1}, {-1, 0, 0});
        model.AddBody("left", 10.0f, {-1, 0, 0});
        model.AddBox("right", {1, 1, 1}, {1, 0, 0});
        model.AddBody("right", 10.0f, {1, 0, 0});
        for (const auto& [name, at] : points)
            model.AddAttachmentPoint(name, at);
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        EXPECT_TRUE(model.Save((dir.Path() / path).string()));
        return path;
    }

    // The level's objects built from the model, in the order they were added.
    static std::vector<PhysicalObject*> Named(const qwLevel& level, const std::string& model)
    {
        std::vector<PhysicalObject*> out;
        for (PhysicalObject* o : level.Objects().Physical())
            if (o->GetName() == model)
                out.push_back(o);
        return out;
    }

    // An impact between two primitives as the physics step would report it to A's callbacks.
    static CollisionEvent Impact(kit::Primitive* a, kit::Primitive* b, float speed, const qwVector3& at = {})
    {
        CollisionEvent event;
        event.impactSpeed = speed;
        event.contactPoint = at;
        event.primitiveA = a;
        event.primitiveB = b;
        event.isA = true;
        event.filled = true;
        return event;
    }

    static kit::Primitive* FirstPrimitive(const PhysicalObject* object)
    {
        std::vector<kit::Primitive*> primitives;
        if (object)
            object->ForEachPrimitive(primitives, true, true);
        return primitives.empty() ? nullptr : primitives.front();
    }

    static bool Near(const qwVector3& a, const qwVector3& b, float tolerance = 1e-3f)
    {
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
               std::fabs(a.z - b.z) <= tolerance;
    }

    std::unique_ptr<TreeManager> trees;
    std::unique_ptr<PottyManager> potties;
};

} // namespace bftest
