#pragma once
// A light placed in the scene tree. Each update enters it into the graphics manager's light list
// with its current world position; a light that is not updated does not shine that frame. Its
// direction is not turned by the world matrix.

#include "platform/gfx/GfxTypes.h"
#include "render/scene/qw3DObject.h"
#include "render/manager/qwGraphicsManager.h"

class QM_Light;

class qwLight : public qw3DObject, public qwLightSource
{
public:
    // type is a gfx::LightType number (3 directional); the direction is normalised.
    qwLight(std::uint32_t type, const qwVector3& position, const qwVector3& direction);
    // From a model file's light record. Every record becomes a point light at its node's
    // translation, so no field of the device light is left unset.
    explicit qwLight(const QM_Light& record);
    ~qwLight() override;

    qwClassId GetClassId() const override { return qw::classid::Light; }
    bool Update(qwUpdateContext& ctx) override;
    bool Render(qwRenderContext&) override { return true; }

    const gfx::Light& GetLightRecord() const override { return light_; }
    gfx::Light& GetLight() { return light_; }

private:
    gfx::Light light_{};
};
