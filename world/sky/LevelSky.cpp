// The level's sky operations: the sky box with its cloud layers, the sun with its lens flares, and
// the octagon. The heavier ones are loading steps: they time themselves and write one line.

#include "world/sky/LevelSky.h"

#include <cmath>

#include "world/base/WorldEnvironment.h"
#include "world/level/LevelLoading.h"
#include "world/level/qwLevel.h"
#include "world/sky/qwOctagon.h"
#include "world/sky/qwSkyBox.h"
#include "world/sky/qwSun.h"

void LevelSky::AddSkybox(const std::string& west, const std::string& north, const std::string& east,
                         const std::string& south, const std::string& top)
{
    if (level_.IsDestroyed())
        return;
    StartLoadingStep();
    if (GameObject* old = level_.FindObject("SkyBox"))
        level_.RemoveObject(old);
    qwRefPtr<qwSkyBox> box(new qwSkyBox());
    box->Setup(west, north, east, south, top);
    box->SetName("SkyBox");
    level_.AddObject(box.Get(), true);
    WriteLoadingLine("AddSkybox");
}

void LevelSky::AddCloudPlane(const std::string& texture, float height, float scrollSpeed)
{
    if (level_.IsDestroyed() || WorldEnvironment::Get().App().GetGraphicDetail() <= 0 || !std::isfinite(height) ||
        !std::isfinite(scrollSpeed))
        return;
    StartLoadingStep();
    auto* box = dynamic_cast<qwSkyBox*>(level_.FindObject("SkyBox"));
    if (!box || !box->AddCloudPlane(level_, texture, height, scrollSpeed))
        return;
    WriteLoadingLine("AddCloudPlane");
}

void LevelSky::AddSun(float timeOfDay, const std::string& texture, float size, float r, float g, float b)
{
    if (level_.IsDestroyed() || !std::isfinite(timeOfDay) || !std::isfinite(size) || !std::isfinite(r) ||
        !std::isfinite(g) || !std::isfinite(b))
        return;
    StartLoadingStep();
    if (GameObject* old = level_.FindObject("Sun"))
        level_.RemoveObject(old);
    qwRefPtr<qwSun> sun(new qwSun());
    sun->Setup(timeOfDay, texture, size, r, g, b);
    sun->SetName("Sun");
    level_.AddObject(sun.Get(), true);
    if (qw3DObject* model = sun->GetModel())
        model->SetSortKey(qwSun::kSortKey);
    WriteLoadingLine("AddSun");
}

void LevelSky::AddLensFlareLayer(const std::string& texture, float position, float size)
{
    if (level_.IsDestroyed() || WorldEnvironment::Get().App().GetGraphicDetail() <= 0)
        return;
    if (auto* sun = dynamic_cast<qwSun*>(level_.FindObject("Sun")))
        sun->AddFlareLayer(level_, texture, position, size);
}

void LevelSky::AddOctagon(int segments, float radius, float height)
{
    if (level_.IsDestroyed() || WorldEnvironment::Get().App().GetGraphicDetail() <= 0)
        return;
    qwRefPtr<qwOctagon> octagon(new qwOctagon());
    if (!octagon->Setup(segments, radius, height, level_))
        return;
    octagon->SetName("Octagon");
    level_.AddObject(octagon.Get(), true);
    octagon_ = octagon.Get();
    WriteLoadingLine("AddOctagon");
}

void LevelSky::SetOctagonTexture(int segment, const std::string& texture)
{
    if (octagon_)
        octagon_->SetTexture(segment, texture);
}

void LevelSky::Forget(const GameObject* object)
{
    if (object && object == static_cast<const GameObject*>(octagon_))
        octagon_ = nullptr;
}

void LevelSky::Reset()
{
    octagon_ = nullptr;
    arrow_ = nullptr;
    depthGauge_ = nullptr;
    helpArrows_.clear();
}
