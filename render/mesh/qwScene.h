#pragma once
// A scene object that holds others by number: a jobsite's root, or the placed content of one model
// file (its model and its lights, or the default light), made once when the scene is first
// restored.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/scene/qw3DObject.h"

class qwMesh;

class qwScene : public qw3DObject
{
public:
    qwScene() = default;
    explicit qwScene(const std::string& modelFile) : fileName_(modelFile) {}
    ~qwScene() override;

    qwClassId GetClassId() const override { return qw::classid::Scene; }
    bool Update(qwUpdateContext& ctx) override;
    bool Render(qwRenderContext& ctx) override;
    void OnCreate() override { OnRestore(); }
    void OnInvalidate() override;
    void OnRestore() override;
    bool RayQuery(qwRayQuery& query) override;

    // The object's number; it also becomes the object's render-list id.
    std::int32_t AddObject(qw3DObject* object);
    // False when no entry holds the object under its id.
    bool RemoveObject(qw3DObject* object);
    void Clear();
    std::size_t GetObjectCount() const { return objects_.size(); }
    std::int32_t GetLightCount() const { return lightCount_; }

    // The default light: directional, direction (-0.5, -1, 0.8), device light 0, lighting on.
    static qw3DObject* MakeDefaultLight();
    // How many times the scenes of the program worked out their drawing order: a scene whose
    // objects and keys stand as they stood keeps the order it had.
    static std::uint64_t OrdersMade() { return ordersMade_; }

private:
    // At least the particle pool's size and a jobsite's spare dirt clumps (a model and a dust
    // cloud each), which all join the level's scene while it loads and leave it again.
    static constexpr std::size_t kSpareEntries = 256;
    struct RenderEntry
    {
        std::int32_t key;
        std::uint32_t position;
        qw3DObject* object;
    };
    void Instantiate();

    bool instantiated_ = false;
    std::string fileName_;
    using Objects = std::map<std::int32_t, qw3DObject*>;
    Objects objects_; // one reference each
    // Entries of removed objects, kept for the next ones: effects that come and go every few frames
    // (the particle pool's emitters) are added without allocating.
    std::vector<Objects::node_type> spareEntries_;
    std::int32_t lastNumber_ = 0;
    std::int32_t lightCount_ = 0;
    std::vector<RenderEntry> renderOrder_; // the last frame's order, kept between frames
    bool orderStale_ = true;               // an object came or went since the order was made
    static inline std::uint64_t ordersMade_ = 0;
};
