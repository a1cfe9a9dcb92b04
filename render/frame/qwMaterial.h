#pragma once
// The render setup of one drawn surface: blending, alpha test, lighting, depth test and write,
// culling, fill mode, the device material and up to two texture stages. Apply turns it into
// device states just before a draw, through the graphics manager's caches.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"

class qwTexture;
class qwGraphicsManager;

struct qwTextureStage
{
    enum Kind : std::int32_t
    {
        Modulate = 0,
        LightMap = 1,
        Reflection = 2, // sphere map
        DoubleModulate = 3,
    };
    qwTexture* texture = nullptr; // one reference
    std::int32_t kind = Modulate;
    std::int32_t texCoordSet = 0;
    std::int32_t filter = 1; // 0 point, 1 linear
    bool clampU = false;
    bool clampV = false;
};

class qwMaterial
{
public:
    qwMaterial();
    qwMaterial(const qwMaterial& other);
    qwMaterial& operator=(const qwMaterial& other);
    virtual ~qwMaterial();

    // Copies every switch, value and the device material; the stages become copies of the
    // other's, each taking a reference to the same texture.
    void Assign(const qwMaterial& other);

    // An empty name gives a stage without texture. Returns the stage's texture (null for none).
    qwTexture* AddTextureStageByName(const std::string& fileName, bool load, std::int32_t filter, std::int32_t kind,
                                     std::int32_t texCoordSet, bool clampU, bool clampV);
    // The form world code uses: a mipmapped texture, linear filter, kind 0, set 0, wrap.
    qwTexture* AddTextureStageByName(const std::string& fileName, std::int32_t filter = 1, std::int32_t kind = 0,
                                     std::int32_t texCoordSet = 0, bool clampU = false, bool clampV = false)
    {
        return AddTextureStageByName(fileName, true, filter, kind, texCoordSet, clampU, clampV);
    }
    void AddTextureStage(qwTexture* texture, std::int32_t filter, std::int32_t kind, std::int32_t texCoordSet,
                         bool clampU, bool clampV);
    void ClearTextureStages();
    qwTexture* GetTexture(std::uint32_t index) const;
    // Every stage gets the named texture; a name that does not load changes nothing.
    bool SetStagesTexture(const std::string& name);
    std::uint32_t GetStageCount() const { return static_cast<std::uint32_t>(stages_.size()); }
    // Null when the index is out of range.
    qwTextureStage* GetStage(std::uint32_t index);
    void SetStageFilter(std::uint32_t index, std::int32_t filter);

    void SetDiffuse(float r, float g, float b, float a) { material_.diffuse = {r, g, b, a}; }
    void SetAmbient(float r, float g, float b, float a) { material_.ambient = {r, g, b, a}; }
    void SetSpecular(float r, float g, float b, float a) { material_.specular = {r, g, b, a}; }
    void SetEmissive(float r, float g, float b, float a) { material_.emissive = {r, g, b, a}; }
    void SetPower(float power) { material_.power = power; }
    const gfx::Material& GetDeviceMaterial() const { return material_; }

    // Sends the setup through the manager's caches.
    void Apply(qwGraphicsManager& manager) const;
    // Whether drawing with the other sets the device up exactly as drawing with this does (every
    // switch, value, stage and the device material), so draws of both can be made as one. Without
    // colour the device material's diffuse and ambient colours are not compared.
    bool DrawsLike(const qwMaterial& other, bool colour = true) const;
    // The same for a material and its copies (a model's subsets copy their mesh's), never 0 or 1;
    // the renderer draws roots whose materials share it together.
    std::uint64_t GetDrawGroupKey() const { return drawGroupKey_; }

    // ---- Switches and values ----
    bool blend = false;
    bool sorted = false; // with blend: no alpha test, drawn in the depth-sorted transparent pass
    bool ambientFromVertexColor = false;
    bool lighting = true;
    std::int32_t blendMode = 0; // 0 source alpha / inverse source alpha, 1 one / one
    std::int32_t fillMode = 0;  // 1 wireframe
    bool cull = true;
    bool singleStage = false;
    std::int32_t chosenStage = 0;
    float textureOffsetU = 0.0f;
    float textureOffsetV = 0.0f;
    // Scales the first texture set's coordinates, then moves them, by a texture transform as they
    // are drawn (u x scale + shift); the vertices stay as they are (a tread's texture slides along
    // it this way, a crane's cable squeezes its texture as it shortens).
    float textureShiftU = 0.0f;
    float textureShiftV = 0.0f;
    float textureScaleU = 1.0f;
    float textureScaleV = 1.0f;
    bool depthTest = true;
    bool depthWrite = true;
    bool drawInPlace = false;

private:
    std::vector<qwTextureStage> stages_;
    gfx::Material material_;
    std::uint64_t drawGroupKey_;
};
