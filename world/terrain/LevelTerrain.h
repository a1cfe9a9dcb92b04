#pragma once
// A level's terrain: the one "Terrain" object (also one of the level's objects) with the barriers
// on its edges, its panels, edge strips, dig map and zones, and the ground height, size and dig
// and dump measures the rest of the world asks for. Part of the level (qwLevel holds one and
// checks its own lifetime before calling in); it adds and removes its objects through the level.

#include <string>
#include <vector>

#include "render/math/qwVector3.h"

class GameObject;
class qwLevel;
class qwTerrain;

namespace kit {
class Primitive;
} // namespace kit

class LevelTerrain
{
public:
    // The walls that keep the play inside the terrain: one model, stood on each edge of the ground
    // with its inner face on the edge, and repeated along and above the edge where the ground is
    // longer or higher than one wall covers; from below the deepest digging (0 m) to kBarrierClearance
    // above the highest ground.
    static constexpr const char* kBarrierModel = "Resources\\Levels\\Models\\world_barrier.qmf";
    static constexpr float kLowestGround = 0.0f;
    static constexpr float kBarrierClearance = 10.0f;
    static constexpr int kMaxBarrierRun = 256; // walls along one edge, or stacked, at most
    // The ground height where there is no terrain.
    static constexpr float kNoTerrainHeight = -1.0f;

    explicit LevelTerrain(qwLevel& level) : level_(level) {}
    LevelTerrain(const LevelTerrain&) = delete;
    LevelTerrain& operator=(const LevelTerrain&) = delete;

    qwTerrain* Get() const { return terrain_; }
    // The terrain when it was built: a terrain whose height map could not be read counts as none.
    qwTerrain* Built() const;
    float Height(float x, float z) const;
    // The size in x and z; false without a terrain.
    bool Size(float& width, float& depth) const;
    void CollectPrimitives(std::vector<kit::Primitive*>& out, bool includePhantoms, bool includeUnrendered) const;
    // Forgets the terrain when it leaves the level's objects.
    void Forget(const GameObject* object);

    bool Add(const std::string& heightMap, float sizeX, float height, float sizeZ, const std::string& colourMap,
             const std::string& detailTexture, int lit, int lodFlag, const std::string& overlayTexture);
    // A force-LOD map of another size than the height map, and a dig map that cannot be used, are
    // faults the jobsite is not built with (qwLevel::ReportBuildFault).
    void SetForceLODMap(const std::string& image);
    void AddPanels(const std::string& texture);
    void AddEdgeOverlay(const std::string& texture, const qwVector3& a, const qwVector3& b, float width);
    void SetDigMap(const std::string& image);
    void AddDigZone(float x0, float z0, float x1, float z1, float depth);
    void AddDumpZone(float x0, float z0, float x1, float z1);
    float DigZoneAccuracy() const;
    float DumpZoneAccuracy() const;
    void RecordDepthAccuracy() { recordedDepthAccuracy_ = DigZoneAccuracy(); }
    float RecordedDepthAccuracy() const { return recordedDepthAccuracy_; }
    void Reset();

private:
    // Stands the walls of kBarrierModel on the terrain's edges.
    void AddBarriers(qwTerrain& terrain);

    qwLevel& level_;
    qwTerrain* terrain_ = nullptr; // also one of the level's objects
    float recordedDepthAccuracy_ = 0.0f;
};
