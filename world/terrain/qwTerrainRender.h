#pragma once
// The terrain's render object (sort key -40), owned by the terrain as its model: the ground and
// overlay quad arrays (row-major, quadsX x quadsZ, at most 64 x 64), the colour map cut into one
// mipmapped tile per quad. Each frame it culls the full quads, chooses their levels of detail by
// distance and the graphic detail setting, restitches the quads whose own or neighbour's level
// changed, and draws.

#include <cstdint>
#include <string>
#include <vector>

#include "render/scene/qw3DObject.h"

class qwGraphicsManager;
class qwTerrain;
class qwTerrainQuad;
class qwTexture;

class qwTerrainRender : public qw3DObject
{
public:
    static constexpr std::int32_t kSortKey = -40;

    explicit qwTerrainRender(qwTerrain& owner);
    ~qwTerrainRender() override;

    // Makes the quads of both layers, copies their vertices and index lists and links the
    // neighbours. False when the pools have no room.
    bool BuildQuads(int levels);
    // Loads the colour map (".bmp" or ".tga"), cuts it into tiles and gives every quad its
    // texture stages.
    void BuildMaterials(const std::string& colourMap, const std::string& detailTexture,
                        const std::string& overlayTexture, bool lit);

    bool Render(qwRenderContext& ctx) override;
    // The frame's steps in the order Render runs them: culling of the full quads (which also gives
    // each its view distance), the level choice, the restitching of the quads whose own or a
    // neighbour's level changed, and the drawing.
    void Cull(const qwGraphicsManager& manager);
    void ChooseLevels(int graphicDetail);
    void Stitch();
    void Draw(qwRenderContext& ctx, const qwGraphicsManager& manager);

    struct FrameStats
    {
        int visible = 0;    // full quads that passed the culling
        int restitched = 0; // quads of both layers rebuilt
    };
    const FrameStats& GetFrameStats() const { return stats_; }

    // The level-of-detail divisor for a graphic detail setting: 8, 15, 40, or 10 for any other.
    static float LODDivisor(int graphicDetail);

    int GetQuadsX() const { return quadsX_; }
    int GetQuadsZ() const { return quadsZ_; }
    qwTerrainQuad* GetGround(int qx, int qz) const;
    qwTerrainQuad* GetOverlay(int qx, int qz) const;
    const std::vector<qwTexture*>& GetTiles() const { return tiles_; }
    int GetTileWidth() const { return tileWidth_; }
    int GetTileHeight() const { return tileHeight_; }
    // The colour map's width in pixels, 0 until one is loaded; the panels scale their texture by it.
    float GetColourMapWidth() const { return colourMapWidth_; }
    // Takes one reference; drawn after the quads.
    // The terrain is going away: the quads, which read its vertices, go with it, and nothing more
    // is drawn should the scene still hold this object.
    void Detach();

private:
    void MakeTiles(const std::string& colourMap);

    qwTerrain& owner_;
    int quadsX_ = 0, quadsZ_ = 0;
    std::vector<qwTerrainQuad*> ground_;  // one reference each
    std::vector<qwTerrainQuad*> overlay_; // one reference each
    std::vector<qwTexture*> tiles_;       // row-major, one cache reference each; empty without a map
    int tileWidth_ = 0, tileHeight_ = 0;
    float colourMapWidth_ = 0.0f;
    std::vector<int> visible_; // this frame's visible full quads
    FrameStats stats_;
};
