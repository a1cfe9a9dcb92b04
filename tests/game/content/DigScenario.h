#pragma once
// A bulldozer's work in the Quarry's dig zone, on a jobsite stage that draws on the headless OpenGL
// device: the machine stands on the zone's south side facing along it, and each round lowers its
// blade, pushes 4 s across the zone, lifts the blade and backs to where it began, by the keys
// its controls are wired to. A fixed camera looks over the zone, so a standing frame before the
// work and one after it draw the same view. Shared by the settled-frame test and its bench.

#include <cstdint>
#include <string>
#include <vector>

#include "physics/PhysicsBody.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/physics/RigidBody.h"
#include "render/scene/qwCamera.h"
#include "tests/game/content/JobsiteStage.h"
#include "services/control/qwOutput.h"
#include "services/control/qwWiring.h"
#include "world/particles/ParticleManager.h"

namespace bfjobsite {

class DigScenario
{
public:
    static constexpr int kWidth = 800, kHeight = 600;
    static constexpr int kFramesPerSecond = 30;
    static constexpr float kStartX = 75.0f, kStartZ = 93.0f;

    explicit DigScenario(JobsiteStage& stage) : stage_(stage) {}
    // The machine leaves the jobsite with the scenario.
    ~DigScenario()
    {
        if (machine_ && stage_.levels->GetCurrentLevel())
            stage_.Level().RemoveVehicle(machine_);
    }
    DigScenario(const DigScenario&) = delete;
    DigScenario& operator=(const DigScenario&) = delete;

    // The Quarry built, the bulldozer placed and settled, the camera placed; false with the reason.
    bool Prepare(std::string& problem)
    {
        if (!stage_.graphicsOk || !stage_.scriptsOk) {
            problem = "no stage: " + stage_.errors;
            return false;
        }
        if (!stage_.Build("Quarry", problem))
            return false;
        machine_ = stage_.levels->AddVehicle("Bulldozer", kStartX, kStartZ, stage_.levels->GetStartRotation());
        if (!machine_) {
            problem = "no bulldozer";
            return false;
        }
        machine_->SetControlsEnabled(true);
        qwLevel& level = stage_.Level();
        qwGraphicsManager& g = *stage_.graphics;
        const float ground = level.GetHeight(kStartX, kStartZ + 12.0f);
        PlaceCamera(g, {kStartX + 14.0f, ground + 12.0f, kStartZ - 14.0f}, 0.45f, -0.6f);
        Run(3 * kFramesPerSecond, 1);
        return true;
    }

    // Frames of the game's work: the world's step, the level's update, the particle effects', the scene's update and,
    // on every nth, the draw (and a read-back of one pixel that waits for the GL).
    void Run(int frames, int drawEvery) { GameFrames(stage_, frames, drawEvery, kWidth, kHeight); }
    void Frame(bool drawn) { GameFrame(stage_, drawn, kWidth, kHeight); }

    // Bytes of vertex and index data sent to the GL over one drawn frame, the mean of n frames.
    double BytesPerFrame(int n)
    {
        return UploadedBytesPerFrame(n, [this](int frames) { Run(frames, 1); });
    }

    // Seconds of pushing and backing, drawn every nth frame; false when a control is not wired.
    bool Dig(int seconds, int drawEvery)
    {
        const int round = 12 * kFramesPerSecond;
        for (int done = 0; done < seconds * kFramesPerSecond; done += round) {
            if (!Hold("Lower Scoop", kFramesPerSecond * 3 / 2, drawEvery) ||
                !Hold("Throttle Up", 4 * kFramesPerSecond, drawEvery) ||
                !Hold("Raise Scoop", kFramesPerSecond * 3 / 2, drawEvery))
                return false;
            // Back until the machine stands where it began (8 s at most).
            if (!Press("Throttle Down", true))
                return false;
            for (int i = 0; i < 8 * kFramesPerSecond && Where().z > kStartZ + 0.3f; ++i)
                Frame(drawEvery > 0 && (i + 1) % drawEvery == 0);
            if (!Press("Throttle Down", false))
                return false;
            Run(kFramesPerSecond, drawEvery);
        }
        // The brakes on for a second, and the machine stands.
        return Hold("Brake", kFramesPerSecond, drawEvery);
    }

    // Where the machine's chassis is.
    qwVector3 Where() const
    {
        PhysicsBody* chassis = machine_ ? machine_->FindBody("body_sim") : nullptr;
        return chassis && chassis->GetRigidBody() ? chassis->GetRigidBody()->GetPosition() : qwVector3();
    }

    qwVehicle* Machine() const { return machine_; }
    // How much of the Quarry's dig zone is dug, in per cent.
    float Dug() const { return stage_.Level().GetDigZoneAccuracy(); }

private:
    bool Hold(const std::string& control, int frames, int drawEvery)
    {
        if (!Press(control, true))
            return false;
        Run(frames, drawEvery);
        return Press(control, false);
    }
    // The key the control is wired to, down or up, as the keyboard gives it to the level.
    bool Press(const std::string& control, bool down) { return HoldControl(stage_.Level(), *machine_, control, down); }

    JobsiteStage& stage_;
    qwVehicle* machine_ = nullptr;
};

} // namespace bfjobsite
