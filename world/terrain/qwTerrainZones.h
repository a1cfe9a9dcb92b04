#pragma once
// The targets a jobsite's script sets its terrain (dig zones, dump zones, the dig map) and the
// measures the mission scoring reads from them. The terrain holds one (qwTerrain::Zones()) for its
// lifetime; it reads the terrain's samples and makes the initial-heights copy when the first zone
// is added, so ground changed before counts as initial. No zone is ever removed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class qwDigZone;
class qwDumpZone;
class qwTerrain;

class qwTerrainZones
{
public:
    explicit qwTerrainZones(qwTerrain& terrain);
    ~qwTerrainZones();
    qwTerrainZones(const qwTerrainZones&) = delete;
    qwTerrainZones& operator=(const qwTerrainZones&) = delete;

    // Corners are ordered per axis; a corner or depth that is not finite adds nothing.
    void AddDigZone(float x0, float z0, float x1, float z1, float depth);
    void AddDumpZone(float x0, float z0, float x1, float z1);
    // An 8-bit BMP of exactly the height map's size gives each vertex the lowest sample digging
    // may reach; anything else leaves the terrain without a dig map and says why (a jobsite with a
    // dig map it cannot use is not built). A terrain not built takes nothing and answers "".
    std::string SetDigMap(const std::string& image);
    bool HasDigMap() const { return !digFloors_.empty(); }
    // What the dig map still lets vertex (column, row) drop, at most amount; 0 for a vertex in the
    // last column or row, which never moves.
    float GetDigAllowance(int column, int row, float amount) const;
    const std::vector<std::unique_ptr<qwDigZone>>& GetDigZones() const { return digZones_; }
    const std::vector<std::unique_ptr<qwDumpZone>>& GetDumpZones() const { return dumpZones_; }

    bool IsInDumpZone(int column, int row) const;
    // Raised ground inside dump zones over all raised ground x 100; 0 without initial heights.
    float GetDumpAccuracy() const;
    float GetDigZoneArea() const;
    // The dig zones' areas weighted by how much of their depth was dug; 0 without initial heights.
    float GetDigZoneFill() const;

private:
    qwTerrain& terrain_;
    std::vector<std::unique_ptr<qwDigZone>> digZones_;
    std::vector<std::unique_ptr<qwDumpZone>> dumpZones_;
    std::vector<std::uint16_t> digFloors_; // per vertex, empty without a dig map
};
