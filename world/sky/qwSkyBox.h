#pragma once
// The jobsite's sky: a box of five textured faces (four sides and a top, no bottom) drawn with the
// camera's rotation only, behind everything, and cloud layers that hang under the level's scene
// root, scroll their texture and fade out towards their far edges. A level holds at most one box,
// named "SkyBox"; the cloud layers of a replaced box stay in the scene, no longer scrolled.

#include <cstdint>
#include <string>
#include <vector>

#include "physics/GameObject.h"
#include "render/billboard/qwRotationOnlyMesh.h"

class qwLevel;
class qwMaterial;

namespace sky {
// One texture stage of the file on the material, only when the file loads: a sky surface whose
// texture is missing draws untextured instead of sampling nothing. Whether it was added.
bool AddTextureStage(qwMaterial& material, const std::string& file, bool clamp);
} // namespace sky

// One scrolling cloud layer: an opaque square with a strip on each z side fading to transparent.
class qwCloudPlane : public qwRotationOnlyMesh
{
public:
    // Position, packed colour, one texture set: 24 bytes a vertex.
    static constexpr std::uint32_t kVertexFormat = 0x142;
    static constexpr int kVertexCount = 8;
    static constexpr int kIndexCount = 18;
    static constexpr std::int32_t kSortKey = -48;
    // Half the side of the opaque square and the far edge of the fading strips.
    static constexpr float kHalfSide = 850.0f;
    static constexpr float kFadeEdge = 1275.0f;

    explicit qwCloudPlane(float scrollSpeed);

    float GetTextureOffset() const { return textureOffset_; }
    // Writes the v coordinates of the offset, wraps it by 2 once above 2, then advances it.
    void Scroll(float dt);

private:
    float scrollSpeed_ = 0.0f; // texture units a second
    float textureOffset_ = 0.0f;
};

class qwSkyBox : public GameObject
{
public:
    static constexpr std::int32_t kSortKey = -50;
    static constexpr int kFaces = 5;

    qwSkyBox();
    ~qwSkyBox() override;
    qwSkyBox(const qwSkyBox&) = delete;
    qwSkyBox& operator=(const qwSkyBox&) = delete;

    qw3DObject* GetModel() const override { return box_; }
    // Scrolls every cloud layer.
    void Update(float dt) override;

    // Builds the box from the textures of the sides facing -x, +z, +x and -z and of the top. A
    // texture that cannot be loaded leaves its face without a texture stage. False without a
    // renderer (no box then).
    bool Setup(const std::string& west, const std::string& north, const std::string& east, const std::string& south,
               const std::string& top);
    // A cloud layer at the height scrolling at the speed, under the level's scene root. Null (nothing
    // added) without the box or a scene, or for numbers that are not finite.
    qwCloudPlane* AddCloudPlane(qwLevel& level, const std::string& texture, float height, float scrollSpeed);

    qwRotationOnlyMesh* GetBox() const { return box_; }
    const std::vector<qwCloudPlane*>& GetCloudPlanes() const { return clouds_; }

private:
    std::vector<qwCloudPlane*> clouds_; // one reference each; the scene root holds them too
    qwRotationOnlyMesh* box_ = nullptr; // one reference
};
