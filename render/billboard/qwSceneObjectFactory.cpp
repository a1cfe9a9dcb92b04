/*
 * Builds scene objects by kind number. Make dispatches to helpers that set fixed demonstration
 * values, and CreateSceneObject wraps it so that an exception is logged with the kind and becomes
 * null.
 */
#include "render/billboard/qwSceneObjectFactory.h"

#include <memory>
#include <exception>

#include "render/scene/qwCamera.h"
#include "render/effects/qwEffectBatch.h"
#include "render/effects/qwEffectBolt.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwModel.h"
#include "render/particles/qwParticleEmitter.h"
#include "render/mesh/qwScene.h"
#include "services/base/qwDiagnostics.h"

namespace {

qw3DObject* MakeModel(const std::string& fileName)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    // Without a graphics manager no mesh can be found or loaded, so a model kind gives null.
    return gm ? new qwModel(gm->FindOrLoadMesh(fileName)) : nullptr;
}

qw3DObject* MakeEmitter(const std::string& textureName)
{
    qwParticleEmitterParams params;
    params.emissionRate = 10.0f;
    params.velocity = {8.0f, 0.0f, 0.0f};
    params.startColor = {0.3f, 0.3f, 0.8f, 1.0f};
    params.startSize = 0.5f;
    params.floor = -10000000.0f;
    // The unique_ptr frees the emitter if setup throws; release hands ownership to the caller only
    // once setup is done.
    auto emitter = std::make_unique<qwParticleEmitter>(textureName, &params);
    emitter->SetPosition({0.0f, 50.0f, 0.0f});
    return emitter.release();
}

qw3DObject* MakeEffectBatch()
{
    auto batch = std::make_unique<qwEffectBatch>();
    // AddPoint puts each point in front, so the last one, at height 100, is the newest; with
    // merging off, all three are kept.
    batch->AddPoint({0.0f, 33.0f, 0.0f});
    batch->AddPoint({-10.0f, 66.0f, 0.0f});
    batch->AddPoint({0.0f, 100.0f, 0.0f});
    return batch.release();
}

qw3DObject* MakeBolt()
{
    qwEffectBoltParams params;
    // Only the end is set; the start keeps the params' default value.
    params.end = {0.0f, 100.0f, 0.0f};
    return new qwEffectBolt(params);
}

// Any kind number outside the listed ones, including 0 and negatives, reaches the default and
// gives null.
qw3DObject* Make(std::int32_t kind, const std::string& name)
{
    namespace k = qw::sceneobject;
    switch (kind) {
    case k::DefaultLight:
        return qwScene::MakeDefaultLight();
    case k::Camera:
        return new qwCamera;
    case k::Model:
        return MakeModel(name);
    case k::ParticleEmitter:
        return MakeEmitter(name);
    case k::EffectBatch:
        return MakeEffectBatch();
    case k::EffectBolt:
        return MakeBolt();
    case k::Scene:
        return new qwScene(name);
    default:
        return nullptr;
    }
}

} // namespace

qw3DObject* CreateSceneObject(std::int32_t kind, const std::string& name)
{
    // Failures inside construction or loading are logged here and never reach the caller, who only
    // sees null.
    try {
        return Make(kind, name);
    } catch (const std::exception& e) {
        qw::DebugPrintf("Scene object of kind %d could not be made: %s\n", kind, e.what());
    } catch (...) {
        qw::DebugPrintf("Scene object of kind %d could not be made\n", kind);
    }
    return nullptr;
}
