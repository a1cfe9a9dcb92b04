#pragma once
// The arrow and gauge tests' stage: the level tests' stage with a shown-only arrow and stick
// written where the world opens them, a current level, and the renderer's camera placed by hand
// (position and view) so every ray and angle is known.

#include <memory>
#include <string>

#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qwCamera.h"
#include "render/scene/qwSceneContexts.h"
#include "tests/world/level/LevelFixture.h"

namespace bftest {

class ArrowStage : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // Shown only, as the real ones: no body, one coloured mesh each.
        WriteShownOnly("Resources/Levels/Models/arrow.qmf", "arrow_shaft", {0.1f, 0.1f, 1.0f});
        WriteShownOnly("Resources/Levels/Models/dig_stick.qmf", "dig_stick", {0.05f, 2.0f, 0.05f});
        level = MakeLevel();
        levels->SetLevel(level.get(), false);
        camera = manager->GetCamera();
        ASSERT_NE(camera, nullptr);
    }

    // The level's scene goes before the renderer it draws with.
    void TearDown() override
    {
        level.reset();
        LevelTest::TearDown();
    }

    void WriteShownOnly(const std::string& path, const std::string& name, const content::Vec3& size)
    {
        content::ModelBuilder model;
        model.SetOwnMaterial(model.AddFacetedBox(name, size), 0xFF20C0F0);
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        ASSERT_TRUE(model.Save((dir.Path() / path).string()));
    }

    // The camera at the eye looking at the point.
    void Look(const qwVector3& eye, const qwVector3& at, const qwVector3& up = {0, 1, 0})
    {
        camera->SetPosition(eye);
        camera->SetView(math::LookAtLH(eye, at, up));
    }

    // One update of the level's scene, as the frame runs it.
    void UpdateScene(float dt)
    {
        qwUpdateContext ctx;
        ctx.frameTime = dt;
        level->Scene().Root()->UpdateTree(ctx);
    }

    static qwVector3 WorldPosition(const qw3DObject& node) { return math::GetTranslation(node.GetWorldMatrix()); }

    std::shared_ptr<qwLevel> level;
    qwCamera* camera = nullptr;
};

} // namespace bftest
