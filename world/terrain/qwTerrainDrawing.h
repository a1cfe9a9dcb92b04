#pragma once
// The drawing side of the terrain: the render object with its quads (built once, at the end of
// qwTerrain::Build), the detail and overlay texture names the ground was built with, and the flat decoration
// laid around the ground (the panels to the horizon, the edge strips). The terrain holds one
// (qwTerrain::Drawing()); the render object itself is the terrain's model, which holds its
// reference.

#include <string>

class qwMaterial;
class qwMesh;
class qwScene;
class qwTerrain;
class qwTerrainRender;
class qwTexture;
struct qwVector3;

class qwTerrainDrawing
{
public:
    explicit qwTerrainDrawing(qwTerrain& terrain);
    qwTerrainDrawing(const qwTerrainDrawing&) = delete;
    qwTerrainDrawing& operator=(const qwTerrainDrawing&) = delete;

    // The level-of-detail index sets, the render object, its quads and their materials, writing
    // the loading line of each step through loadingStep. Answers the render object, with one
    // reference for the terrain's model.
    qwTerrainRender* Build(const std::string& colourMap, const std::string& detailTexture,
                           const std::string& overlayTexture, void (*loadingStep)(int));

    // Every non-zero pixel of the 8-bit map forces ground quad (px / 32, py / 32) to full detail;
    // pixels beyond the quad grid are ignored, as is a map that cannot be loaded (named in the
    // log). A map not of the height map's size forces nothing and is answered with why.
    std::string SetForceLODMap(const std::string& image);
    // A flat ring of eight triangles around the rectangle at the default height, added to the
    // scene; null (nothing added) before the terrain is built or when the texture cannot be loaded.
    // Under it hangs a skirt: a wall along the four borders from the ground's edge down past the
    // ring, drawn from both sides, so no camera sees between the two where the ground's edge
    // stands above the ring.
    qwMesh* AddPanels(const std::string& texture, qwScene& scene);
    // A strip of two triangles from a to b, width wide, just above the default height; null for
    // a = b, a width that is not positive or a point that is not finite.
    qwMesh* AddEdgeOverlay(const std::string& texture, const qwVector3& a, const qwVector3& b, float width,
                           qwScene& scene);

    // Null until built.
    qwTerrainRender* GetRender() const { return render_; }
    const std::string& GetOverlayTexture() const { return overlayTexture_; }

private:
    // The skirt in the panels' textures, u and v going d a side of the rectangle, with one
    // reference for the caller (the panels hang it under themselves); null when the ground is too
    // large for one mesh's 16-bit indices.
    qwMesh* MakeSkirt(const std::string& texture, float d);
    // The ground's look on a piece beside it: the texture, the detail texture over it, opaque. The
    // texture's own stage's texture, null when it could not be loaded.
    qwTexture* PaintLikeGround(qwMaterial& m, const std::string& texture) const;

    qwTerrain& terrain_;
    qwTerrainRender* render_ = nullptr; // the terrain's model holds its reference
    std::string detailTexture_, overlayTexture_;
};
