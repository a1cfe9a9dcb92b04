#pragma once
// The dirt hopper of a jobsite: a fixed structure that pours dirt clumps into the machine the
// player drives while that machine's "dirtzone" sits inside the hopper's own "dirtzone", one clump
// every kDropInterval seconds until kPourEnd seconds of pouring (at most 100 clumps), with a stream
// of falling dirt at the higher graphic details. The clumps are queued with its level, which drops
// them after its objects' updates. A level holds at most one, named "Hopper".

#include <cstdint>
#include <string>

#include "physics/PhysicalObject.h"
#include "render/math/qwVector3.h"

class qwLevel;

class qwHopper : public PhysicalObject
{
public:
    static constexpr const char* kModel = "Resources\\Levels\\Models\\large_hopper.qmf";
    static constexpr float kDropInterval = 0.1f;
    static constexpr float kPourEnd = 10.0f;
    // A leave event pushes the next drop past the end, so the next update stops the pouring.
    static constexpr float kLeaveTime = 20.0f;
    // The dirt leaves the hopper this far above its attachment point.
    static constexpr float kDropRise = 5.0f;
    // The stream's particles die this far below the dirt point.
    static constexpr float kStreamDepth = 3.5f;
    static constexpr int kStreamCount = 25;
    // Degrees to radians as scripts have always turned the hopper.
    static constexpr float kDegrees = 0.0174532888f;

    explicit qwHopper(const std::string& modelPath = kModel);
    ~qwHopper() override;

    // Replaces any "Hopper" of the level with a new one standing on the ground at (x, z), turned by
    // the angle in degrees about the vertical. Null (nothing changed) for numbers that are not
    // finite or a destroyed level.
    static qwHopper* AddToLevel(qwLevel& level, float x, float z, float angleDegrees);

    // Finds the dirt point from "hopper_point" (the hopper's position without one) and watches the
    // "dirtzone" (without one it never pours).
    void Setup(float x, float y, float z);
    void SetLevel(qwLevel* level) { level_ = level; }
    void StartPouring();
    void Update(float dt) override;
    // The zone's phantom events: the player's machine's "dirtzone" entering starts the pouring,
    // leaving stops it.
    void OnZoneEvent(int direction, const kit::Primitive* primitive1, const kit::Primitive* primitive2);

    qwLevel* GetLevel() const { return level_; }
    const qwVector3& GetDirtPoint() const { return dirtPoint_; }
    bool IsPouring() const { return pouring_; }
    float GetNextDropTime() const { return nextDropTime_; }
    float GetClock() const { return clock_; }
    kit::Primitive* GetZone() const { return zone_; }
    // Clumps queued with the level since the hopper was built.
    int GetDropCount() const { return dropCount_; }

private:
    void PourStream();

    qwLevel* level_ = nullptr; // the level that holds it
    float nextDropTime_ = 0.0f;
    float clock_ = 0.0f;
    qwVector3 dirtPoint_;
    bool pouring_ = false;
    int dropCount_ = 0;
    kit::Primitive* zone_ = nullptr; // the watched "dirtzone", of one of its bodies
};
