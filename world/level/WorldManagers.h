#pragma once
// The world's managers for a program that runs jobsites without the application (the jobsite
// tests and the demo jobsite): the mesh cache, sound on the audio device (silent when it has none),
// the physics world with its frame clock started afresh, the particle, tree and voice-over
// managers, the default control bindings the machines read, the machines' kinds, and a level
// manager. Made in that order on a renderer the caller has already made, and taken down in the
// reverse order, the level manager's level deleted first, before the caller's renderer goes. One
// at a time (most of them are singletons). Single-threaded.

#include <memory>

#include "services/control/ControlBindings.h"

class MeshManager;
class ParticleManager;
class Physics;
class PottyManager;
class SoundWizard;
class TreeManager;
class qwAudioDevice;
class qwLevelMgr;

class WorldManagers
{
public:
    WorldManagers();
    ~WorldManagers();
    WorldManagers(const WorldManagers&) = delete;
    WorldManagers& operator=(const WorldManagers&) = delete;

    Physics& GetPhysics() const { return *physics_; }
    qwLevelMgr& GetLevels() const { return *levels_; }
    ParticleManager& GetParticles() const { return *particles_; }
    TreeManager& GetTrees() const { return *trees_; }
    PottyManager& GetPotties() const { return *potty_; }
    qw::ControlBindings& GetBindings() { return bindings_; }
    // The audio device's and the sounds' frame; nothing without sound.
    void UpdateSound(float dt);

private:
    std::unique_ptr<MeshManager> meshes_;
    std::unique_ptr<qwAudioDevice> audio_;
    std::unique_ptr<SoundWizard> sounds_;
    bool audioOk_ = false;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<ParticleManager> particles_;
    std::unique_ptr<TreeManager> trees_;
    std::unique_ptr<PottyManager> potty_;
    qw::ControlBindings bindings_;
    std::unique_ptr<qwLevelMgr> levels_;
};
