#pragma once
// The depth gauge: a stick that follows the mouse over the ground, with the in-game display's
// "depth" label beside the cursor showing how far the ground under it lies below where it began.
// The excavator's display shows it. A level makes at most one, held by its scene root, so the
// level outlives it; the gauge owns the object its stick was built from and never owns the label
// (the display does).

#include <memory>

#include "render/scene/qw3DObject.h"

class IHudTextBox;
class IHudWindow;
class PhysicalObject;
class qwLevel;

class qwDepthGuage : public qw3DObject
{
public:
    static constexpr const char* kModel = "resources\\levels\\models\\dig_stick.qmf";
    // The ray from the mouse reaches this far into the scene.
    static constexpr float kReach = 2000.0f;
    // The label's corner from the cursor, in pixels.
    static constexpr int kLabelDx = 25;
    static constexpr int kLabelDy = -45;

    explicit qwDepthGuage(const qwLevel& level);
    ~qwDepthGuage() override;

    // Follows the mouse over its level's built terrain, looked up each time so a replaced terrain
    // is never read after it went.
    bool Update(qwUpdateContext& ctx) override;
    // Hides the stick and the label.
    void Hide();

    // The stick, named "Stick": a child of the gauge.
    qw3DObject* GetStick() const { return stick_; }

private:
    // The display's "depth" box, asked again whenever the display changes; null without one.
    IHudTextBox* Label(IHudWindow* hud);

    const qwLevel& level_;
    std::unique_ptr<PhysicalObject> object_; // what the stick was built from
    qw3DObject* stick_ = nullptr;            // held by the child list
    IHudWindow* labelWindow_ = nullptr;      // the display the label was found in; not owned
    IHudTextBox* label_ = nullptr;           // the display's; not owned
};
