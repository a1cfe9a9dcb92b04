#pragma once
// The jobsite's sun: a billboard drawn with the camera's rotation only, placed by the time of day
// (0.5 overhead, 0.25 and 0.75 on the horizon), carrying the scene's directional light and setting
// the renderer's ambient colour, with optional lens-flare layers. A level holds at most one,
// named "Sun"; a sun that goes takes its flare holder out of the scene with it.

#include <string>

#include "physics/GameObject.h"
#include "render/math/qwVector3.h"

class qwFlareHolder;
class qwFlareLayer;
class qwLevel;
class qwLight;
class qwRotationOnlyBillboard;
class qwScene;

class qwSun : public GameObject
{
public:
    static constexpr std::int32_t kSortKey = -49;
    // How far from the camera the sun stands.
    static constexpr float kDistance = 500.0f;
    // Flare layers are a third of the size asked for.
    static constexpr float kFlareScale = 0.33333334f;

    qwSun();
    ~qwSun() override;
    qwSun(const qwSun&) = delete;
    qwSun& operator=(const qwSun&) = delete;

    qw3DObject* GetModel() const override;
    // Fades the flare layers toward the holder's target brightness.
    void Update(float dt) override;

    // The light direction d = (-cos a, -sin a, 0), a = (t - 0.25) x 2 pi; the billboard at -500 d
    // with a directional light along d; the ambient colour (r, g, b, 1). False (nothing built) for
    // numbers that are not finite or when already set up.
    bool Setup(float timeOfDay, const std::string& texture, float size, float r, float g, float b);
    // The first call makes the flare holder under the level's scene root. Null (nothing added) for
    // numbers that are not finite, before Setup or without a scene.
    qwFlareLayer* AddFlareLayer(qwLevel& level, const std::string& texture, float position, float size);

    float GetTimeOfDay() const { return timeOfDay_; }
    const qwVector3& GetDirection() const { return direction_; }
    qwRotationOnlyBillboard* GetBillboard() const { return billboard_; }
    qwLight* GetLight() const { return light_; }
    qwFlareHolder* GetFlareHolder() const { return holder_; }

private:
    qwRotationOnlyBillboard* billboard_ = nullptr; // one reference
    qwLight* light_ = nullptr;                     // a child of the billboard
    float timeOfDay_ = 0.25f;
    qwVector3 direction_;
    qwFlareHolder* holder_ = nullptr; // one reference; the scene below holds another
    qwScene* holderScene_ = nullptr;  // one reference while the holder hangs under it
};
