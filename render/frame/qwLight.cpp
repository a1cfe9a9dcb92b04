/*
 * Builds device light records for scene lights, either from an explicit type, position and
 * direction or from a model file's light record, and keeps the record's position in step with the
 * scene tree. Update registers the light with the graphics manager each time it runs and then
 * copies the world translation into the record. The destructor takes the light off the manager's
 * list.
 */
#include "render/frame/qwLight.h"

#include <cmath>

#include "model/QM_Light.h"
#include "render/scene/qwSceneContexts.h"

qwLight::qwLight(std::uint32_t type, const qwVector3& position, const qwVector3& direction)
{
    // The number is cast as it stands; no range is checked.
    light_.type = static_cast<gfx::LightType>(type);
    SetPosition(position);
    light_.position = position;
    light_.direction = direction.Normalized();
    light_.diffuse = {1, 1, 1, 1};
    light_.specular = {1, 1, 1, 1};
    light_.ambient = {0, 0, 0, 0};
    light_.range = 1000.0f;
    light_.falloff = 1.0f;
    light_.attenuation0 = 1.0f;
}

qwLight::qwLight(const QM_Light& record)
{
    light_.type = gfx::LightType::Point;
    math::Matrix local = math::Identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            local.m[r][c] = record.nodeTM.rows[r][c];
    local_ = local;
    position_ = {local.m[3][0], local.m[3][1], local.m[3][2]};

    // The colour packs red in the lowest byte and alpha in the highest. Diffuse is scaled by
    // intensity while specular keeps the plain colour.
    const std::uint32_t c = record.color;
    const float red = static_cast<float>(c & 0xFF) / 255.0f;
    const float green = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    const float blue = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    const float alpha = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
    const float k = record.intensity;
    light_.diffuse = {red * k, green * k, blue * k, alpha * k};
    light_.specular = {red, green, blue, alpha};
    light_.ambient = {0, 0, 0, 0};

    // An end at or below 0 would divide by zero: such a light has no far attenuation.
    const float e = record.attenuationEnd;
    if (record.farAttenuation && std::isfinite(e) && e > 0.0f) {
        light_.attenuation0 = 0.4f;
        // With an end of 10 the attenuation is 0.4 + 0.3d + 0.4d², so at distance 10 it reaches
        // 0.4 + 3 + 40.
        light_.attenuation1 = 3.0f / e;
        light_.attenuation2 = 40.0f / (e * e);
        light_.range = e;
    } else {
        light_.attenuation0 = 1.0f;
        light_.range = 10000.0f;
    }
}

qwLight::~qwLight()
{
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        graphics->RemoveLight(this);
}

bool qwLight::Update(qwUpdateContext&)
{
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        graphics->AddLight(this);
    light_.position = {world_.m[3][0], world_.m[3][1], world_.m[3][2]};
    return true;
}
