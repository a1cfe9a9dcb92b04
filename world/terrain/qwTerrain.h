#pragma once
// The ground of a jobsite, built once per level from an 8-bit height map. One array of unsigned
// 16-bit samples is at once the physics height field (read in place, so a dug cell is felt at the
// next step), the source of the drawn patches (qwTerrainRender, the object's model) and what every
// height query reads. The level owns it (named "Terrain").
//
// The terrain keeps the ground's named operations and holds one part per topic, each in its own
// file: its shape (Grid(): sizes, cells, the in-triangle rule), the samples and their copy before
// digging (Heights()), the master vertices the patches copy from (Vertices()), the render object
// with its textures and decoration (Drawing()), the zones and the scoring measures (Zones()) and
// the digging and settling that change the ground (qwTerrainDigging). It owns the height-field
// body itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhysicalObject.h"
#include "render/math/qwVector3.h"
#include "world/terrain/qwTerrainDigging.h"
#include "world/terrain/qwTerrainDrawing.h"
#include "world/terrain/qwTerrainGrid.h"
#include "world/terrain/qwTerrainHeights.h"
#include "world/terrain/qwTerrainVertices.h"
#include "world/terrain/qwTerrainZones.h"

class qwBmpImage;
class qwImage;
class qwMesh;
class qwScene;
class qwTerrainRender;

namespace kit {
class HeightFieldInteger;
}

// One change of a vertex made by settling dirt: metres added to the height and the fraction of 255
// added to the overlay alpha.
struct qwVertexChange
{
    int column = 0;
    int row = 0;
    float dy = 0.0f;
    float alpha = 0.0f;
};

class qwTerrain : public PhysicalObject
{
public:
    // The largest height map side: 64 render quads of 32 cells.
    static constexpr int kMaxSide = 2049;
    // Beyond this the physics field leaves the range single precision handles.
    static constexpr float kMaxExtent = 100000.0f;
    static constexpr int kQuadCells = qwTerrainGrid::kQuadCells;
    static constexpr int kGround = qwTerrainVertices::kGround, kOverlay = qwTerrainVertices::kOverlay;

    qwTerrain();
    ~qwTerrain() override;

    // Builds everything from the height map (an 8-bit BMP) and the two sizes and relief in metres;
    // false, with the terrain left unbuilt, for a map that cannot be used or unusable numbers.
    bool Build(const std::string& heightMap, float sizeX, float H, float sizeZ, const std::string& colourMap,
               const std::string& detailTexture, bool lit, int lodFlag, const std::string& overlayTexture);
    bool IsBuilt() const { return built_; }
    // Why the last Build refused ("the file is missing", "it is a 24-bit image; ..."); empty after
    // one that built.
    const std::string& GetBuildFault() const { return buildFault_; }
    // Reads an 8-bit map of the ground (its height, dig or detail map, named kind in the cause):
    // why it cannot be used, or "" with the image read.
    static std::string ReadGroundMap(const std::string& file, qwBmpImage& image, const char* kind);
    // A map laid one pixel on each height-map sample must have the height map's size: "it is W x H
    // pixels; its ground's height map is C x R" for one that has not, "" for one that has.
    std::string DescribeOtherSize(const qwImage& image) const;

    // ---- Heights ----
    // The ground height at (x, z) for 0 <= x <= sizeX and 0 <= z <= sizeZ, else the default height.
    float GetHeight(float x, float z) const;
    // The lowest border sample in metres, capped at 32768 units; stored as the default height.
    float ComputeDefaultHeight();
    float GetDefaultHeight() const { return defaultHeight_; }
    // An upper bound of GetHeight over the rectangle from (minX, minZ) to (maxX, maxZ), for a
    // quick look before asking point by point: the highest sample of the blocks of kQuadCells
    // cells the rectangle touches (a block's bound is raised with its samples and never lowered
    // by digging), and the default height where the rectangle reaches outside the ground. Infinite
    // for a rectangle that is not one (NaN, min above max).
    float GetCeiling(float minX, float minZ, float maxX, float maxZ) const;
    // The height before any digging; makes the copy of the samples the first time.
    float GetInitialHeight(float x, float z);
    // The first crossing of the segment with the ground: the point and the normal of the triangle
    // hit. False for a start outside the rectangle or a segment that never reaches the ground.
    bool IntersectSegment(const qwVector3& start, const qwVector3& end, qwVector3& point, qwVector3& normal) const;

    // ---- Drawing side and decoration (world/terrain/qwTerrainDrawing.h) ----
    const qwTerrainDrawing& Drawing() const { return drawing_; }
    // Why the map cannot be used ("" when it is used); see qwTerrainDrawing::SetForceLODMap.
    std::string SetForceLODMap(const std::string& image) { return drawing_.SetForceLODMap(image); }
    qwMesh* AddPanels(const std::string& texture, qwScene& scene) { return drawing_.AddPanels(texture, scene); }
    qwMesh* AddEdgeOverlay(const std::string& texture, const qwVector3& a, const qwVector3& b, float width,
                           qwScene& scene)
    {
        return drawing_.AddEdgeOverlay(texture, a, b, width, scene);
    }
    // Appends every collision primitive of the ground body.
    void GetPrimitives(std::vector<kit::Primitive*>& out) const;

    // ---- Vertices (world/terrain/qwTerrainVertices.h) ----
    qwTerrainVertices& Vertices() { return vertices_; }
    const qwTerrainVertices& Vertices() const { return vertices_; }
    qwVector3 GetVertexPosition(int i, int j, int layer) const { return vertices_.GetVertexPosition(i, j, layer); }
    qwVector3 ComputeVertexNormal(int i, int j) const { return vertices_.ComputeVertexNormal(i, j); }

    // ---- Digging and settling (world/terrain/qwTerrainDigging.h) ----
    float Dig(float x, float y, float z, float amount) { return digging_.Dig(x, y, z, amount); }
    void MoveVertex(float dy, int column, int row) { digging_.MoveVertex(dy, column, row); }
    void PaintCell(float x, float z, int column, int row) { digging_.PaintCell(x, z, column, row); }
    void PaintVertex(float weight, int column, int row) { digging_.PaintVertex(weight, column, row); }
    void SettleDirt(float amount, const qwVector3& min, const qwVector3& max, const qwVector3* points, int count,
                    const std::vector<qwGridCell>& kept = {})
    {
        digging_.SettleDirt(amount, min, max, points, count, kept);
    }
    void ApplyVertexChanges(const std::vector<qwVertexChange>& changes) { digging_.ApplyVertexChanges(changes); }
    static bool IsInsidePolygon(const qwVector3* points, int count, const qwVector3& point)
    {
        return qwTerrainDigging::IsInsidePolygon(points, count, point);
    }

    // ---- Zones, dig map and measures (world/terrain/qwTerrainZones.h) ----
    // The dig map's limits, read by Dig, and the zones and measures the scripts and scoring use.
    const qwTerrainZones& Zones() const { return zones_; }
    void AddDigZone(float x0, float z0, float x1, float z1, float depth) { zones_.AddDigZone(x0, z0, x1, z1, depth); }
    void AddDumpZone(float x0, float z0, float x1, float z1) { zones_.AddDumpZone(x0, z0, x1, z1); }
    float GetDigAllowance(int column, int row, float amount) const
    {
        return zones_.GetDigAllowance(column, row, amount);
    }
    // Why the dig map cannot be used ("" when it is used); see qwTerrainZones::SetDigMap.
    std::string SetDigMap(const std::string& image) { return zones_.SetDigMap(image); }
    bool IsInDumpZone(int column, int row) const { return zones_.IsInDumpZone(column, row); }
    float GetDumpAccuracy() const { return zones_.GetDumpAccuracy(); }
    float GetDigZoneArea() const { return zones_.GetDigZoneArea(); }
    float GetDigZoneFill() const { return zones_.GetDigZoneFill(); }

    // ---- Accessors ----
    const qwTerrainGrid& Grid() const { return grid_; }
    // The samples and their copy before digging (world/terrain/qwTerrainHeights.h).
    qwTerrainHeights& Heights() { return heights_; }
    const qwTerrainHeights& Heights() const { return heights_; }

private:
    // The height-field body over the samples, added to the physics world.
    void BuildGroundBody();

    qwTerrainGrid grid_;
    float defaultHeight_ = -1.0f;
    bool built_ = false;
    std::string buildFault_;
    qwTerrainHeights heights_{grid_};
    std::shared_ptr<kit::HeightFieldInteger> field_;
    qwTerrainVertices vertices_{grid_, heights_.GetHeights()};
    qwTerrainDrawing drawing_{*this};
    qwTerrainZones zones_{*this};
    qwTerrainDigging digging_{*this};
};
