#pragma once
// The sun's lens flares: layers that slide along the line from the screen centre through the sun's
// screen point and fade in and out as the sun comes into view. The holder hangs under the level's
// scene root, drawn late (sort key 60), and places its layers every frame just before they draw.

#include <vector>

#include "render/billboard/qwRotationOnlyBillboard.h"

class qwFlareLayer : public qwRotationOnlyBillboard
{
public:
    // position: 1 puts the layer on the sun, 2 halfway to the screen centre, negative values
    // beyond the centre; 0 keeps it hidden.
    explicit qwFlareLayer(float position) : position_(position) {}
    float GetFlarePosition() const { return position_; }

private:
    float position_;
};

class qwFlareHolder : public qwRotationOnlyBillboard
{
public:
    static constexpr std::int32_t kSortKey = 60;

    qwFlareHolder();
    ~qwFlareHolder() override;

    // Places the layers on the flare line (or hides them) and sets the target brightness, then
    // draws itself as its base does. Without a sun billboard: nothing.
    bool Render(qwRenderContext& ctx) override;

    // Appends the layer (the holder takes a child reference on it).
    void AddLayer(qwFlareLayer* layer);
    const std::vector<qwFlareLayer*>& GetLayers() const { return layers_; }
    // The sun billboard whose screen point the flares follow; not owned, cleared by the sun.
    void SetSun(qwBillboard* sun) { sun_ = sun; }
    qwBillboard* GetSun() const { return sun_; }
    float GetBrightness() const { return brightness_; }
    float GetTargetBrightness() const { return target_; }
    // Moves the brightness toward the target at rate 6 of the difference a second and tints every
    // layer with it.
    void Fade(float dt);

private:
    std::vector<qwFlareLayer*> layers_; // children of the holder
    float brightness_ = 1.0f;
    float target_ = 1.0f;
    qwBillboard* sun_ = nullptr;
};
