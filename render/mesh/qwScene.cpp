#include "render/mesh/qwScene.h"

#include <algorithm>
#include <vector>

#include "model/QM_File.h"
#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/frame/qwLight.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwModel.h"

qwScene::~qwScene()
{
    Clear();
}

std::int32_t qwScene::AddObject(qw3DObject* object)
{
    if (!object)
        return 0;
    const std::int32_t number = ++lastNumber_;
    if (spareEntries_.empty()) {
        objects_.emplace_hint(objects_.end(), number, object);
    } else {
        Objects::node_type entry = std::move(spareEntries_.back());
        spareEntries_.pop_back();
        entry.key() = number;
        entry.mapped() = object;
        objects_.insert(objects_.end(), std::move(entry));
    }
    object->SetRenderListId(number);
    orderStale_ = true;
    // The drawing order gets its room as objects come, twice what the scene holds when it grows:
    // the scene built while a jobsite loads leaves room for what comes and goes in play.
    if (renderOrder_.capacity() < objects_.size())
        renderOrder_.reserve(objects_.size() * 2);
    object->Retain();
    object->CreateTree();
    return number;
}

bool qwScene::RemoveObject(qw3DObject* object)
{
    if (!object)
        return false;
    auto it = objects_.find(object->GetRenderListId());
    if (it == objects_.end() || it->second != object)
        return false;
    if (spareEntries_.size() < kSpareEntries)
        spareEntries_.push_back(objects_.extract(it));
    else
        objects_.erase(it);
    orderStale_ = true;
    object->Release();
    return true;
}

void qwScene::Clear()
{
    auto objects = std::move(objects_);
    objects_.clear();
    renderOrder_.clear();
    orderStale_ = true;
    for (auto& [number, object] : objects)
        object->Release();
}

bool qwScene::Update(qwUpdateContext& ctx)
{
    for (auto& [number, object] : objects_)
        object->UpdateTree(ctx);
    return true;
}

bool qwScene::Render(qwRenderContext& ctx)
{
    // The order of the last frame stands while no object came or went and no key changed: a
    // level of resting props is drawn without walking the map or sorting it again.
    bool keep = !orderStale_;
    for (std::size_t i = 0; keep && i < renderOrder_.size(); ++i)
        keep = renderOrder_[i].key == renderOrder_[i].object->GetSortKey();
    if (!keep) {
        // The working list keeps its room, and the position in the number order breaks ties, so
        // a plain sort (which needs no buffer) keeps equal keys in order.
        renderOrder_.clear();
        std::uint32_t position = 0;
        for (auto& [number, object] : objects_)
            renderOrder_.push_back({object->GetSortKey(), position++, object});
        std::sort(renderOrder_.begin(), renderOrder_.end(), [](const RenderEntry& a, const RenderEntry& b) {
            return a.key != b.key ? a.key < b.key : a.position < b.position;
        });
        orderStale_ = false;
        ++ordersMade_;
    }
    for (const RenderEntry& entry : renderOrder_)
        entry.object->RenderTree(ctx);
    return true;
}

bool qwScene::RayQuery(qwRayQuery& query)
{
    for (auto& [number, object] : objects_)
        object->RayQueryTree(query);
    return true;
}

void qwScene::OnInvalidate()
{
    for (auto& [number, object] : objects_)
        object->InvalidateTree();
}

void qwScene::OnRestore()
{
    for (auto& [number, object] : objects_)
        object->RestoreTree();
    if (!instantiated_ && !fileName_.empty())
        Instantiate();
}

qw3DObject* qwScene::MakeDefaultLight()
{
    auto* light = new qwLight(3, {0, 0, 0}, {-0.5f, -1.0f, 0.8f});
    if (qwGraphicsManager* gm = qwGraphicsManager::GetInstance(); gm && gm->GetDevice()) {
        gm->GetDevice()->SetLight(0, light->GetLightRecord());
        gm->GetDevice()->LightEnable(0, true);
        gm->SetRenderState(gfx::rs::Lighting, 1);
    }
    return light;
}

void qwScene::Instantiate()
{
    instantiated_ = true;
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm)
        return;
    qwMesh* mesh = gm->FindOrLoadMesh(fileName_);
    AddObject(new qwModel(mesh));
    QM_File* file = mesh->GetModelFile();
    const auto lights = file ? file->Lights() : std::span<QM_Light* const>{};
    gfx::Device* device = gm->GetDevice();
    bool any = false;
    for (QM_Light* record : lights) {
        if (!record)
            continue;
        auto* light = new qwLight(*record);
        AddObject(light);
        if (device) {
            device->SetLight(static_cast<std::uint32_t>(lightCount_), light->GetLightRecord());
            device->LightEnable(static_cast<std::uint32_t>(lightCount_), true);
        }
        ++lightCount_;
        any = true;
    }
    if (!any)
        AddObject(MakeDefaultLight());
}
