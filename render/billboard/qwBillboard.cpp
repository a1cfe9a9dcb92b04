/*
 * Rebuilds each billboard's quad on the CPU in every Render. The axes come from the view matrix
 * when the billboard faces the camera, or from a stored orientation; the centre comes from the
 * world matrix's translation; the size comes from the texture times the scale or, in fixed-pixel
 * mode, from the projected unit size. The four vertices go to the graphics manager's draw batch.
 * When the batch refuses them, the batch is flushed and DrawQuadNow uploads them into the
 * billboard's dynamic buffer. A file-wide count of live billboards sizes the batch.
 */
#include "render/billboard/qwBillboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/Device.h"
#include "render/frame/qwDrawBatch.h"
#include "render/math/qwMath.h"
#include "render/billboard/qwBillboardVertexBuffer.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTexture.h"

namespace {

// The layout of the buffer's vertices: position, packed colour, one texture set.
struct BillboardVertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
// Three floats, one packed colour and two floats: the memcpy in DrawQuadNow and the stride given
// to AddQuad both depend on these 24 bytes.
static_assert(sizeof(BillboardVertex) == 24);

// Counts constructions minus destructions without a lock, so billboards may only be made and
// destroyed on the game thread.
std::size_t g_live = 0; // the game thread's

} // namespace

std::size_t qwBillboard::Live()
{
    return g_live;
}

qwBillboard::qwBillboard()
{
    ++g_live;
    // Blended but unsorted: the alpha test cuts the transparent texels, so trees draw in the
    // opaque pass with depth write on.
    material_.blend = true;
    material_.blendMode = 0;
    material_.sorted = false;
    material_.ambientFromVertexColor = true;
    material_.lighting = false;
    material_.cull = false;
    material_.depthTest = true;
    material_.depthWrite = true;
    // The first stage starts with an empty texture name until SetTexture replaces it.
    material_.AddTextureStageByName(std::string(), true, 1, 0, 0, false, false);
}

qwBillboard::~qwBillboard()
{
    --g_live;
}

void qwBillboard::OnRestore()
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    vertexBuffer_ = std::make_unique<qwBillboardVertexBuffer>(gm ? gm->GetDevice() : nullptr);
}

void qwBillboard::ReleaseBuffer()
{
    vertexBuffer_.reset();
}

qwTexture* qwBillboard::SetTexture(const std::string& name, bool mipmapped)
{
    material_.ClearTextureStages();
    // The quad is sized from the texture at the current scale; radius_ is left as it was here,
    // unlike in SetScale.
    qwTexture* texture = material_.AddTextureStageByName(name, mipmapped, 1, 0, 0, true, true);
    if (texture) {
        texture->GetTexCoords(uMin_, vMin_, uMax_, vMax_);
        // For example, a 64×128 texture at scale 0.5 gives a quad of 32×64.
        width_ = static_cast<float>(texture->GetWidth()) * scale_;
        height_ = static_cast<float>(texture->GetHeight()) * scale_;
    }
    return texture;
}

void qwBillboard::SetScale(float scale)
{
    scale_ = scale;
    if (const qwTexture* texture = material_.GetTexture(0)) {
        width_ = static_cast<float>(texture->GetWidth()) * scale_;
        height_ = static_cast<float>(texture->GetHeight()) * scale_;
        // The larger side becomes the radius: 32×64 gives 64. Without a texture, nothing changes
        // but the scale.
        radius_ = std::max(width_, height_);
    }
}

void qwBillboard::SetPixelSize(std::int32_t width, std::int32_t height)
{
    // Nothing in this class turns fixed pixel size off again once set.
    fixedPixelSize_ = 1;
    pixelWidth_ = width;
    pixelHeight_ = height;
}

void qwBillboard::SetOrientationMatrix(const math::Matrix& matrix)
{
    // A fixed orientation turns off camera facing; FaceCamera turns it back on.
    faceCamera_ = 0;
    orientationMatrix_ = matrix;
}

void qwBillboard::SetOrientation(const qwVector3& angles)
{
    // The angle components are reordered: y is passed as yaw, x as pitch and z as roll.
    SetOrientationMatrix(math::RotationYawPitchRoll(angles.y, angles.x, angles.z));
}

bool qwBillboard::Render(qwRenderContext& ctx)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    gfx::Device* device = ctx.device;
    // Without a manager, device or buffer, nothing is drawn but success is still reported.
    if (!gm || !device || !vertexBuffer_ || !vertexBuffer_->GetD3DBuffer())
        return true;

    math::Viewport viewport;
    device->GetViewport(&viewport);
    math::Matrix view;
    math::Matrix projection;
    device->GetTransform(gfx::ts::View, &view);
    device->GetTransform(gfx::ts::Projection, &projection);
    const math::Matrix& axes = faceCamera_ ? view : orientationMatrix_;
    // The first two columns give the right and up axes; normalising keeps a scaled matrix from
    // stretching the quad.
    const qwVector3 right = math::Normalize(qwVector3{axes.m[0][0], axes.m[1][0], axes.m[2][0]});
    const qwVector3 up = math::Normalize(qwVector3{axes.m[0][1], axes.m[1][1], axes.m[2][1]});

    // The centre is the translation row of the world matrix; the world's rotation and scale do not
    // reach the quad.
    const qwVector3 centre{world_.m[3][0], world_.m[3][1], world_.m[3][2]};
    const std::uint32_t color = color_.GetARGB();
    if (fixedPixelSize_) {
        const float s = ProjectedUnitSize(centre, view, projection, static_cast<int>(viewport.width));
        // This overwrites width_ and height_ each frame; for example, s = 0.01 with 40 pixels
        // gives 0.01 × 2 × 40 = 0.8.
        width_ = s * 2.0f * static_cast<float>(pixelWidth_);
        height_ = s * 2.0f * static_cast<float>(pixelHeight_);
    }

    const qwVector3 halfRight = right * (width_ * 0.5f);
    qwVector3 low;  // the lower edge's offset from the centre
    qwVector3 high; // the upper edge's
    // Anchored at the bottom, the quad rises a full height from its position; otherwise it spans
    // half the height each way.
    if (bottomAnchored_) {
        high = up * height_;
    } else {
        low = up * (-height_ * 0.5f);
        high = up * (height_ * 0.5f);
    }
    // Strip order is right-low, left-low, right-high, left-high; uMax is on the right and vMax on
    // the lower edge.
    corners_[0] = centre + halfRight + low;
    corners_[1] = centre - halfRight + low;
    corners_[2] = centre + halfRight + high;
    corners_[3] = centre - halfRight + high;
    const float us[4] = {uMax_, uMin_, uMax_, uMin_};
    const float vs[4] = {vMax_, vMax_, vMin_, vMin_};
    BillboardVertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = {corners_[i].x, corners_[i].y, corners_[i].z, color, us[i], vs[i]};
    qwGraphicsManager::AddTrianglesDrawn(2);
    // Billboards of one texture that follow each other (a stand of trees) draw as one.
    if (gm->GetDrawBatch().AddQuad(*this, material_, vertexBuffer_->GetVertexFormat(), quad, sizeof(BillboardVertex)))
        return true;
    gm->FlushDrawBatch();
    DrawQuadNow(quad);
    return true;
}

void qwBillboard::DrawQuadNow(const void* vertices)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    gfx::Device* device = gm ? gm->GetDevice() : nullptr;
    if (!device || !vertexBuffer_ || !vertexBuffer_->GetD3DBuffer())
        return;
    material_.Apply(*gm);
    gm->SetVertexShader(vertexBuffer_->GetVertexFormat());
    device->SetStreamSource(0, vertexBuffer_->GetD3DBuffer(), vertexBuffer_->GetStride());
    // The vertices are already in world space, so the world transform is reset to identity.
    device->SetTransform(gfx::ts::World, math::Identity());
    std::uint32_t first = 0;
    // A dynamic lock returns the index where the four vertices land, and the draw starts there.
    std::uint8_t* data = vertexBuffer_->Lock(4, first);
    // If the lock fails, nothing is drawn, though the material and stream state are already set.
    if (!data)
        return;
    std::memcpy(data, vertices, 4 * sizeof(BillboardVertex));
    vertexBuffer_->Unlock();
    device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, first, 2);
}
