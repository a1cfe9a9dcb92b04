// The level's sky operations: the sky box with its cloud layers, the sun with its lens flares, and
// the octagon. The heavier ones are loading steps: they time themselves and write one line.

#include "world/level/qwLevel.h"

#include <cmath>

#include "world/level/LevelLoading.h"
#include "world/level/WorldHooks.h"
#include "world/sky/qwOctagon.h"
#include "world/sky/qwSkyBox.h"
#include "world/sky/qwSun.h"

void qwLevel::AddSkybox(const std::string& west, const std::string& north, const std::string& east,
                        const std::string& south, const std::string& top)
{
    // Once the level is destroyed, no sky is added.
    if (destroyed_)
        return;
    StartLoadingStep();
    // Removing the previous "SkyBox" first keeps a second call from leaving two boxes drawn.
    if (GameObject* old = FindObject("SkyBox"))
        RemoveObject(old);
    qwRefPtr<qwSkyBox> box(new qwSkyBox());
    box->Setup(west, north, east, south, top);
    box->SetName("SkyBox");
    AddObject(box.Get(), true);
    WriteLoadingLine("AddSkybox");
}

void qwLevel::AddCloudPlane(const std::string& texture, float height, float scrollSpeed)
{
    // Clouds attach to the box that AddSkybox made, so that call must come first; at graphic
    // detail 0 or below none are made. The loading line is written only when a layer was added.
    if (destroyed_ || WorldHooks::GraphicDetail() <= 0 || !std::isfinite(height) || !std::isfinite(scrollSpeed))
        return;
    StartLoadingStep();
    auto* box = dynamic_cast<qwSkyBox*>(FindObject("SkyBox"));
    if (!box || !box->AddCloudPlane(*this, texture, height, scrollSpeed))
        return;
    WriteLoadingLine("AddCloudPlane");
}

void qwLevel::AddSun(float timeOfDay, const std::string& texture, float size, float r, float g, float b)
{
    if (destroyed_ || !std::isfinite(timeOfDay) || !std::isfinite(size) || !std::isfinite(r) || !std::isfinite(g) ||
        !std::isfinite(b))
        return;
    StartLoadingStep();
    // As with the sky box, an earlier sun is removed first, so flare layers added later attach to
    // the newest sun.
    if (GameObject* old = FindObject("Sun"))
        RemoveObject(old);
    qwRefPtr<qwSun> sun(new qwSun());
    sun->Setup(timeOfDay, texture, size, r, g, b);
    sun->SetName("Sun");
    AddObject(sun.Get(), true);
    if (qw3DObject* model = sun->GetModel())
        model->SetSortKey(qwSun::kSortKey);
    WriteLoadingLine("AddSun");
}

void qwLevel::AddLensFlareLayer(const std::string& texture, float position, float size)
{
    // Flare layers go on the sun found by name, so AddSun must come first; without a sun the call
    // does nothing.
    if (destroyed_ || WorldHooks::GraphicDetail() <= 0)
        return;
    if (auto* sun = dynamic_cast<qwSun*>(FindObject("Sun")))
        sun->AddFlareLayer(*this, texture, position, size);
}

void qwLevel::AddOctagon(int segments, float radius, float height)
{
    if (destroyed_ || WorldHooks::GraphicDetail() <= 0)
        return;
    // Setup fails without a built terrain, so the octagon must come after the terrain. On failure
    // nothing is added and octagon_ keeps its previous value.
    qwRefPtr<qwOctagon> octagon(new qwOctagon());
    if (!octagon->Setup(segments, radius, height, *this))
        return;
    octagon->SetName("Octagon");
    AddObject(octagon.Get(), true);
    // octagon_ names the last octagon added, and SetOctagonTexture reaches only that one.
    octagon_ = octagon.Get();
    WriteLoadingLine("AddOctagon");
}

void qwLevel::SetOctagonTexture(int segment, const std::string& texture)
{
    // Before any octagon exists the call is ignored; the octagon itself checks the segment's
    // range.
    if (octagon_)
        octagon_->SetTexture(segment, texture);
}
