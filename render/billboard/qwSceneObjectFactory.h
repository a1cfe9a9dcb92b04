#pragma once
// Makes one ready-to-use scene object of a numbered kind with fixed starting values. Scenes made
// from a model file without lights use kind 1 (the default light); the other kinds give each
// object class of the renderer with demonstration values, for tools and scripts.

#include <cstdint>
#include <string>

class qw3DObject;

namespace qw::sceneobject {
inline constexpr std::int32_t DefaultLight = 1;
inline constexpr std::int32_t Camera = 2;
inline constexpr std::int32_t Model = 3;           // the name is a mesh file name
inline constexpr std::int32_t ParticleEmitter = 4; // the name is the texture name
inline constexpr std::int32_t EffectBatch = 5;
inline constexpr std::int32_t EffectBolt = 6;
inline constexpr std::int32_t Scene = 7; // the name is a model file name
} // namespace qw::sceneobject

// A new object (reference count 0: the tree it is added to creates it), or null for any other
// kind and when the object cannot be made. Kind 1 also sets the light on the device as light 0,
// enables it and switches lighting on.
qw3DObject* CreateSceneObject(std::int32_t kind, const std::string& name);
