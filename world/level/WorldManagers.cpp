/*
 * Makes the world's managers in order and tears them down in an order of its own. Sound is started
 * only when the audio device initialises, and audioOk_ keeps updates and shutdown off a device
 * that failed. The level manager is made last, after the vehicles get the control bindings and the
 * vehicle kinds are registered. It is also the first thing the destructor removes.
 */
#include "world/level/WorldManagers.h"

#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "services/sound/SoundWizard.h"
#include "services/sound/qwAudioDevice.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"
#include "world/props/PottyManager.h"
#include "world/props/TreeManager.h"

WorldManagers::WorldManagers()
{
    meshes_ = std::make_unique<MeshManager>();
    audio_ = std::make_unique<qwAudioDevice>();
    sounds_ = std::make_unique<SoundWizard>();
    // When this fails, the sound wizard stays uninitialised, and UpdateSound and the destructor
    // both check audioOk_.
    audioOk_ = audio_->Initialize(nullptr);
    if (audioOk_)
        sounds_->Initialize(audio_.get(), true);
    // The frame clock's leftover is the process's: each world starts it afresh, so that worlds made
    // one after another in a process step alike.
    Physics::SetAccumulatorForTest(0.0f);
    physics_ = std::make_unique<Physics>();
    particles_ = std::make_unique<ParticleManager>();
    particles_->Initialize();
    trees_ = std::make_unique<TreeManager>();
    potty_ = std::make_unique<PottyManager>();
    bindings_.AddDefaultControls();
    // The vehicles point at the member bindings_, so the destructor sets the pointer back to null.
    qwVehicle::SetControlBindings(&bindings_);
    RegisterVehicleKinds();
    levels_ = std::make_unique<qwLevelMgr>();
}

void WorldManagers::UpdateSound(float dt)
{
    if (!audioOk_)
        return;
    audio_->Update();
    sounds_->Update(dt);
}

WorldManagers::~WorldManagers()
{
    // The level is deleted and its manager destroyed first, while every other manager still
    // exists.
    levels_->DeleteLevel();
    levels_.reset();
    WorldEnvironment::Get().Reset();
    qwVehicle::SetControlBindings(nullptr);
    // Particles and trees are cleared before the props, trees and particles are destroyed.
    particles_->Clear();
    trees_->Clear();
    potty_.reset();
    trees_.reset();
    particles_.reset();
    // Shutdown only for a device that started; the wizard goes down before the device it was
    // given.
    if (audioOk_) {
        sounds_->Shutdown();
        audio_->Shutdown();
    }
    sounds_.reset();
    audio_.reset();
    meshes_->Clear();
    meshes_.reset();
    // Physics is destroyed last, after the meshes are cleared and gone.
    physics_.reset();
}
