#pragma once
// Cones at rest on the Training Yard, as a mission that sets out many of them leaves them: a square
// field of them dropped east of the coned lane, let fall and fall asleep, and a fixed camera that
// either looks away from the field (south, over the gate) or down over it. A standing frame with
// the field and one without it draw the same view. Shared by the resting-cones test and its bench.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "tests/game/content/JobsiteStage.h"
#include "world/level/LevelObjects.h"
#include "world/props/LevelProps.h"

namespace bfjobsite {

class RestingCones
{
public:
    static constexpr int kWidth = 800, kHeight = 600;
    static constexpr int kFramesPerSecond = 30;
    // The field's south-west corner and the room each cone has.
    static constexpr float kFieldX = 160.0f, kFieldZ = 120.0f, kSpacing = 1.25f;

    explicit RestingCones(JobsiteStage& stage) : stage_(stage) {}

    // The Training Yard built afresh, with no cones of ours; false with the reason.
    bool Prepare(std::string& problem)
    {
        cones_.clear();
        if (!stage_.graphicsOk || !stage_.scriptsOk) {
            problem = "no stage: " + stage_.errors;
            return false;
        }
        return stage_.Build("Training Yard", problem, true);
    }

    // The camera looking away from the field, or down over it.
    void Look(bool atTheField)
    {
        qwLevel& level = stage_.Level();
        if (atTheField) {
            const float x = kFieldX + 40.0f, z = kFieldZ - 30.0f;
            PlaceCamera(*stage_.graphics, {x, level.GetHeight(x, z) + 45.0f, z}, 0.75f, 0.0f);
        } else {
            const float x = 128.0f, z = 60.0f;
            PlaceCamera(*stage_.graphics, {x, level.GetHeight(x, z) + 10.0f, z}, 0.3f, 3.14159265f);
        }
    }

    // Count cones dropped in rows from the field's corner a hand above the ground, then the world
    // run until they lie still (10 s at most); false when a cone could not be made.
    bool Drop(int count)
    {
        qwLevel& level = stage_.Level();
        const int row = int(std::ceil(std::sqrt(double(count))));
        for (int i = 0; i < count; ++i) {
            const float x = kFieldX + kSpacing * float(i % row), z = kFieldZ + kSpacing * float(i / row);
            PhysicalObject* cone = level.CreatePhysicalObject(
                LevelProps::kConeModel, {x, level.GetHeight(x, z) + 0.1f, z}, qwQuaternion(), 1, true);
            if (!cone)
                return false;
            cones_.push_back(cone);
        }
        for (int i = 0; i < 10 * kFramesPerSecond && Awake() > 0; ++i)
            Frame(i % 10 == 0);
        Run(kFramesPerSecond, 1);
        return true;
    }

    // Every dropped cone's primitives reported to the level's collision callbacks, as a mission
    // that scores knocked cones has them: each event adds one to heard. False when the level
    // refused one.
    bool Listen(std::uint64_t& heard)
    {
        std::vector<kit::Primitive*> primitives;
        for (const PhysicalObject* cone : cones_) {
            primitives.clear();
            cone->ForEachPrimitive(primitives, false, true);
            for (kit::Primitive* primitive : primitives)
                if (!stage_.Level().Objects().AddCollisionCallback(
                        primitive, [&heard](CollisionEvent, std::int32_t) { ++heard; }, 0))
                    return false;
        }
        return true;
    }

    // Every node of every cone marked as changed, so the next update and draw walk them all.
    void Stir()
    {
        for (const PhysicalObject* cone : cones_)
            if (qw3DObject* model = cone->GetModel())
                StirTree(*model);
    }

    // How many of the dropped cones' bodies are awake.
    int Awake() const
    {
        int awake = 0;
        for (const PhysicalObject* cone : cones_)
            for (const auto& body : cone->GetBodies())
                if (body->GetRigidBody() && body->GetRigidBody()->IsActive())
                    ++awake;
        return awake;
    }
    int Count() const { return int(cones_.size()); }

    // Frames of the game's work (GameFrame), each drawn or every nth.
    void Run(int frames, int drawEvery) { GameFrames(stage_, frames, drawEvery, kWidth, kHeight); }
    void Frame(bool drawn) { GameFrame(stage_, drawn, kWidth, kHeight); }

    // Bytes of vertex and index data sent to the GL over one drawn frame, the mean of n frames.
    double BytesPerFrame(int n)
    {
        return UploadedBytesPerFrame(n, [this](int frames) { Run(frames, 1); });
    }

private:
    static void StirTree(qw3DObject& node)
    {
        node.Stir();
        for (std::uint32_t i = 0; i < node.GetChildCount(); ++i)
            StirTree(*node.GetChild(i));
        for (std::uint32_t i = 0; i < node.GetPartCount(); ++i)
            StirTree(*node.GetPart(i));
    }

    JobsiteStage& stage_;
    std::vector<PhysicalObject*> cones_; // the level's
};

} // namespace bfjobsite
