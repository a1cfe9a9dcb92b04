/*
 * Turns a material's switches and texture stages into device render and texture-stage states, and
 * manages the texture references its stages hold. Apply first sets depth write, blending,
 * lighting, depth test and the device material. It then binds the stages through ApplyStage, which
 * hands back the next free stage, and finally disables every stage from that one up to stage 1, so
 * no state from an earlier draw stays on. Each stage's texture carries one reference, taken when
 * the stage is added or copied and given back by ClearTextureStages. Copies share the draw-group
 * key of the material they copy.
 */
#include "render/frame/qwMaterial.h"

#include <atomic>

#include "platform/gfx/Device.h"
#include "render/math/Matrix.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTextureCache.h"

namespace {

gfx::Texture* DeviceTexture(const qwTexture* texture)
{
    return texture ? texture->GetD3DTexture() : nullptr;
}

// A stage that reads the first texture set draws it scaled and moved by the material's texture
// transform; every other stage, and an untransformed one, draws its coordinates as they are.
void ShiftFirstSet(qwGraphicsManager& m, gfx::Device* device, std::uint32_t stage, std::uint32_t set,
                   const qwMaterial& material)
{
    const float u = material.textureShiftU, v = material.textureShiftV;
    const float su = material.textureScaleU, sv = material.textureScaleV;
    // A stage on a coordinate set other than 0, an identity scale and shift, or a missing device
    // all turn the transform off, so a shift set by an earlier material does not stay on the
    // stage.
    if (set != 0 || (u == 0.0f && v == 0.0f && su == 1.0f && sv == 1.0f) || !device) {
        m.SetTextureStageState(stage, gfx::tss::TextureTransformFlags, gfx::ttff::Disable);
        return;
    }
    // Two coordinates enter the transform as (u, v, 1, 0): the diagonal scales them, the third
    // row moves them.
    math::Matrix shift = math::Identity();
    // Example: scale 2 and shift 0.25 turn u 0.5 into 0.5 × 2 + 0.25 = 1.25.
    shift.m[0][0] = su;
    shift.m[1][1] = sv;
    shift.m[2][0] = u;
    shift.m[2][1] = v;
    device->SetTransform(gfx::ts::Texture0 + stage, shift);
    // Count2 makes the device use the first two outputs of the transform.
    m.SetTextureStageState(stage, gfx::tss::TextureTransformFlags, gfx::ttff::Count2);
}

// The blend functions and alpha test of a blended material, or neither for an opaque one; the
// first stage's alpha follows.
void ApplyBlending(qwGraphicsManager& m, const qwMaterial& material)
{
    using namespace gfx;
    const std::uint32_t alphaOp = tss::AlphaOp;
    if (material.blend) {
        // A blend mode other than 0 or 1 sets no blend functions and keeps whatever the last
        // material left.
        if (material.blendMode == 0) {
            m.SetRenderState(rs::SrcBlend, gfx::blend::SrcAlpha);
            m.SetRenderState(rs::DestBlend, gfx::blend::InvSrcAlpha);
        } else if (material.blendMode == 1) {
            m.SetRenderState(rs::SrcBlend, gfx::blend::One);
            m.SetRenderState(rs::DestBlend, gfx::blend::One);
        }
        m.SetRenderState(rs::AlphaBlendEnable, 1);
        // Alpha on stage 0 is modulated so the texture's alpha reaches the blend.
        m.SetTextureStageState(0, alphaOp, gfx::top::Modulate);
        if (material.sorted) {
            m.SetRenderState(rs::AlphaTestEnable, 0);
        } else {
            // Unsorted blended surfaces drop pixels with alpha below 16, so their clear parts
            // write neither colour nor depth.
            m.SetRenderState(rs::AlphaTestEnable, 1);
            m.SetRenderState(rs::AlphaFunc, cmp::GreaterEqual);
            m.SetRenderState(rs::AlphaRef, 16);
        }
    } else {
        m.SetRenderState(rs::AlphaTestEnable, 0);
        m.SetRenderState(rs::AlphaBlendEnable, 0);
        // An opaque material passes its first argument's alpha through unchanged.
        m.SetTextureStageState(0, alphaOp, gfx::top::SelectArg1);
    }
}

// Binds one texture stage at stage s and returns the next free stage: s itself for a kind that
// binds nothing.
std::uint32_t ApplyStage(qwGraphicsManager& m, gfx::Device* device, const qwTextureStage& st, std::uint32_t s,
                         const qwMaterial& material)
{
    using namespace gfx;
    const std::uint32_t colorOp = tss::ColorOp;
    // Addressing is set for every stage, whatever its kind.
    m.SetTextureStageState(s, tss::AddressU, st.clampU ? gfx::address::Clamp : gfx::address::Wrap);
    m.SetTextureStageState(s, tss::AddressV, st.clampV ? gfx::address::Clamp : gfx::address::Wrap);
    // Filters other than 0 and 1 leave the stage's filters as they were.
    if (st.filter == 0 || st.filter == 1) {
        const std::uint32_t f = st.filter == 0 ? gfx::texf::Point : gfx::texf::Linear;
        gfx::Texture* dt = DeviceTexture(st.texture);
        m.SetTextureStageState(s, tss::MinFilter, f);
        m.SetTextureStageState(s, tss::MagFilter, f);
        // The mip filter is used only when the texture has more than one level; a null texture
        // gets none.
        m.SetTextureStageState(s, tss::MipFilter, dt && dt->GetLevelCount() > 1 ? f : gfx::texf::None);
    }
    const auto set = static_cast<std::uint32_t>(st.texCoordSet);
    switch (st.kind) {
    case qwTextureStage::Modulate:
    case qwTextureStage::DoubleModulate:
        m.SetTexture(s, DeviceTexture(st.texture));
        m.SetTextureStageState(s, colorOp,
                               st.kind == qwTextureStage::Modulate ? gfx::top::Modulate : gfx::top::Modulate2x);
        ShiftFirstSet(m, device, s, set, material);
        m.SetTextureStageState(s, tss::TexCoordIndex, set);
        return s + 1;
    case qwTextureStage::LightMap:
        m.SetTexture(s, DeviceTexture(st.texture));
        m.SetTextureStageState(s, tss::TexCoordIndex, set);
        // Light maps always filter linearly, overriding the stage's filter, and they turn device
        // lighting off.
        m.SetTextureStageState(s, tss::MinFilter, gfx::texf::Linear);
        m.SetTextureStageState(s, tss::MagFilter, gfx::texf::Linear);
        m.SetTextureStageState(s, colorOp, gfx::top::Modulate);
        m.SetTextureStageState(s, tss::ColorArg1, gfx::ta::Texture);
        m.SetTextureStageState(s, tss::ColorArg2, gfx::ta::Current);
        m.SetRenderState(rs::Lighting, 0);
        ShiftFirstSet(m, device, s, set, material);
        return s + 1;
    case qwTextureStage::Reflection: {
        m.SetTexture(s, DeviceTexture(st.texture));
        m.SetTextureStageState(s, colorOp, gfx::top::Add);
        m.SetTextureStageState(s, tss::ColorArg1, gfx::ta::Texture);
        m.SetTextureStageState(s, tss::ColorArg2, gfx::ta::Current);
        // Maps a camera-space normal's x and y from −1..1 to 0..1, with v flipped. A normal (1, 0)
        // gives u 1 and v 0.5; a normal (0, 1) gives u 0.5 and v 0.
        math::Matrix sphere;
        sphere.m[0][0] = 0.5f;
        sphere.m[1][1] = -0.5f;
        sphere.m[2][2] = 1.0f;
        sphere.m[3][3] = 1.0f;
        sphere.m[3][0] = 0.5f;
        sphere.m[3][1] = 0.5f;
        if (device)
            device->SetTransform(ts::Texture0 + s, sphere);
        m.SetTextureStageState(s, tss::TextureTransformFlags, gfx::ttff::Count2);
        // Coordinates come from the camera-space normal, not from the vertex's coordinate sets.
        m.SetTextureStageState(s, tss::TexCoordIndex, gfx::tci::CameraSpaceNormal);
        m.SetTextureStageState(s, tss::MinFilter, gfx::texf::Linear);
        m.SetTextureStageState(s, tss::MagFilter, gfx::texf::Linear);
        return s + 1;
    }
    default:
        break; // an unknown kind binds nothing and takes no stage
    }
    return s;
}

// Keys start at 2, so no material gets 0 or 1. Relaxed ordering is enough because only uniqueness
// matters.
std::uint64_t NewDrawGroupKey()
{
    static std::atomic<std::uint64_t> next{2};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// Each new material gets a fresh key and white diffuse, ambient and specular colours.
qwMaterial::qwMaterial() : drawGroupKey_(NewDrawGroupKey())
{
    material_.diffuse = {1, 1, 1, 1};
    material_.ambient = {1, 1, 1, 1};
    material_.specular = {1, 1, 1, 1};
}

// A copy keeps the other's key, so the renderer can draw both together.
qwMaterial::qwMaterial(const qwMaterial& other) : drawGroupKey_(other.drawGroupKey_)
{
    Assign(other);
}

qwMaterial& qwMaterial::operator=(const qwMaterial& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

qwMaterial::~qwMaterial()
{
    // Gives back the stages' texture references.
    ClearTextureStages();
}

// Texture stages count as equal only when they hold the same texture object, not merely an equal
// one.
bool qwMaterial::DrawsLike(const qwMaterial& o, bool colour) const
{
    if (this == &o)
        return true;
    const auto sameColor = [](const gfx::ColorValue& a, const gfx::ColorValue& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    const gfx::Material& a = material_;
    const gfx::Material& b = o.material_;
    // Specular, emissive and power are compared even when colour is off.
    if (blend != o.blend || sorted != o.sorted || ambientFromVertexColor != o.ambientFromVertexColor ||
        lighting != o.lighting || blendMode != o.blendMode || fillMode != o.fillMode || cull != o.cull ||
        singleStage != o.singleStage || chosenStage != o.chosenStage || textureOffsetU != o.textureOffsetU ||
        textureOffsetV != o.textureOffsetV || textureShiftU != o.textureShiftU || textureShiftV != o.textureShiftV ||
        textureScaleU != o.textureScaleU || textureScaleV != o.textureScaleV || depthTest != o.depthTest ||
        depthWrite != o.depthWrite || drawInPlace != o.drawInPlace ||
        (colour && (!sameColor(a.diffuse, b.diffuse) || !sameColor(a.ambient, b.ambient))) ||
        !sameColor(a.specular, b.specular) || !sameColor(a.emissive, b.emissive) || a.power != b.power ||
        stages_.size() != o.stages_.size())
        return false;
    for (std::size_t i = 0; i < stages_.size(); ++i) {
        const qwTextureStage& x = stages_[i];
        const qwTextureStage& y = o.stages_[i];
        if (x.texture != y.texture || x.kind != y.kind || x.texCoordSet != y.texCoordSet || x.filter != y.filter ||
            x.clampU != y.clampU || x.clampV != y.clampV)
            return false;
    }
    return true;
}

void qwMaterial::Assign(const qwMaterial& other)
{
    if (this == &other)
        return;
    blend = other.blend;
    sorted = other.sorted;
    ambientFromVertexColor = other.ambientFromVertexColor;
    lighting = other.lighting;
    blendMode = other.blendMode;
    fillMode = other.fillMode;
    cull = other.cull;
    singleStage = other.singleStage;
    chosenStage = other.chosenStage;
    textureOffsetU = other.textureOffsetU;
    textureOffsetV = other.textureOffsetV;
    textureShiftU = other.textureShiftU;
    textureShiftV = other.textureShiftV;
    textureScaleU = other.textureScaleU;
    textureScaleV = other.textureScaleV;
    depthTest = other.depthTest;
    depthWrite = other.depthWrite;
    drawInPlace = other.drawInPlace;
    material_ = other.material_;
    // The key moves with the settings, so an assigned material draws in the other's group.
    drawGroupKey_ = other.drawGroupKey_;
    // Retain first: the other's textures may be the ones released below.
    for (const qwTextureStage& s : other.stages_)
        if (s.texture)
            s.texture->Retain();
    ClearTextureStages();
    // Copies the pointers whose references were taken above.
    stages_ = other.stages_;
}

qwTexture* qwMaterial::AddTextureStageByName(const std::string& fileName, bool load, std::int32_t filter,
                                             std::int32_t kind, std::int32_t texCoordSet, bool clampU, bool clampV)
{
    // The stage is added even when the cache returns null, and then holds no texture.
    qwTexture* texture = fileName.empty() ? nullptr : qwTextureCache::GetTexture(fileName, load);
    stages_.push_back({texture, kind, texCoordSet, filter, clampU, clampV});
    return texture;
}

void qwMaterial::AddTextureStage(qwTexture* texture, std::int32_t filter, std::int32_t kind, std::int32_t texCoordSet,
                                 bool clampU, bool clampV)
{
    // The stage takes its own reference; the caller keeps its own.
    if (texture)
        texture->Retain();
    stages_.push_back({texture, kind, texCoordSet, filter, clampU, clampV});
}

void qwMaterial::ClearTextureStages()
{
    std::vector<qwTextureStage> stages;
    // Swapping first leaves stages_ empty while the textures are released.
    stages.swap(stages_);
    for (qwTextureStage& s : stages)
        if (s.texture)
            s.texture->Release();
    // The stages' storage stays for the next ones: a material set up again allocates nothing.
    stages.clear();
    // The storage moves back only if stages_ is still empty.
    if (stages_.empty())
        stages_.swap(stages);
}

qwTexture* qwMaterial::GetTexture(std::uint32_t index) const
{
    return index < stages_.size() ? stages_[index].texture : nullptr;
}

qwTextureStage* qwMaterial::GetStage(std::uint32_t index)
{
    return index < stages_.size() ? &stages_[index] : nullptr;
}

void qwMaterial::SetStageFilter(std::uint32_t index, std::int32_t filter)
{
    if (qwTextureStage* s = GetStage(index))
        s->filter = filter;
}

bool qwMaterial::SetStagesTexture(const std::string& name)
{
    qwTexture* texture = qwTextureCache::GetTexture(name, true);
    if (!texture)
        return false;
    if (stages_.empty()) {
        texture->Release(); // no stage takes the cache's reference
        return true;
    }
    // The cache's one reference goes to stage 0 and each later stage retains another, so with
    // three stages the texture gains three references. Each replaced texture is released after the
    // new one is stored, which also balances a stage that already held the same texture.
    for (std::size_t i = 0; i < stages_.size(); ++i) {
        if (i > 0)
            texture->Retain();
        qwTexture* previous = stages_[i].texture;
        stages_[i].texture = texture;
        if (previous)
            previous->Release();
    }
    return true;
}

void qwMaterial::Apply(qwGraphicsManager& m) const
{
    using namespace gfx;
    const std::uint32_t colorOp = tss::ColorOp, alphaOp = tss::AlphaOp;
    // The manager is told of the material before any of its states are sent.
    m.NoteMaterialApplied(*this);
    m.SetRenderState(rs::ZWriteEnable, depthWrite ? 1 : 0);
    ApplyBlending(m, *this);
    m.SetRenderState(rs::Lighting, lighting ? 1 : 0);
    m.SetZEnable(depthTest);
    // Ambient comes from vertex colour 1 when the flag is set, otherwise from colour 2.
    m.SetRenderState(rs::AmbientMaterialSource, ambientFromVertexColor ? mcs::Color1 : mcs::Color2);
    Device* device = m.GetDevice();
    if (device)
        device->SetMaterial(material_);
    // Specular highlights need a positive power and full detail.
    m.SetRenderState(rs::SpecularEnable, !m.IsLowDetail() && material_.power > 0.0f ? 1 : 0);

    std::uint32_t s = 0;
    // With singleStage only the chosen stage's texture is bound, at stage 0; a negative or
    // out-of-range index binds no texture. The chosen stage's kind, filter and addressing are not
    // applied.
    if (singleStage) {
        const qwTexture* chosen = chosenStage >= 0 ? GetTexture(static_cast<std::uint32_t>(chosenStage)) : nullptr;
        m.SetTexture(0, DeviceTexture(chosen));
        // No earlier material's shift may stay on the stage.
        ShiftFirstSet(m, device, 0, 0, *this);
        s = 1;
    } else if (!stages_.empty()) {
        // Low detail draws the first stage only; otherwise at most two stages are drawn, matching
        // the two stages cleared below.
        std::size_t used = stages_.size();
        if (m.IsLowDetail())
            used = 1;
        else if (used > 2)
            used = 2;
        for (std::size_t i = 0; i < used; ++i) {
            s = ApplyStage(m, device, stages_[i], s, *this);
        }
    } else {
        // With no stages, stage 0 is unbound but counts as used, so only stage 1 is disabled
        // below.
        m.SetTexture(0, nullptr);
        s = 1;
    }
    m.SetRenderState(rs::FillMode, fillMode == 1 ? fill::Wireframe : fill::Solid);
    m.SetRenderState(rs::CullMode, cull ? gfx::cull::CounterClockwise : gfx::cull::None);
    // Example: one Modulate stage leaves s at 1, so only stage 1 is disabled. A stage of unknown
    // kind leaves s at 0, so both stages are disabled. Each cleared stage's coordinate index is
    // reset to its own number.
    for (; s <= 1; ++s) {
        m.SetTextureStageState(s, colorOp, gfx::top::Disable);
        m.SetTextureStageState(s, alphaOp, gfx::top::Disable);
        m.SetTextureStageState(s, tss::TextureTransformFlags, gfx::ttff::Disable);
        m.SetTextureStageState(s, tss::TexCoordIndex, s);
    }
}
