#pragma once
// A textured, tinted quad placed in the scene: the jobsite's trees and the sun's lens flares. By
// default it turns to face the camera; it can instead keep a fixed orientation, keep a constant
// size in screen pixels, and stand on its position instead of being centred on it. Owned by the
// tree that holds it (reference counted like every scene object). Its vertex buffer lives in the
// default pool: it is built on creation and restoration and dropped on invalidation.

#include <cstdint>
#include <memory>
#include <string>

#include "render/math/Matrix.h"
#include "render/math/qwColor.h"
#include "render/math/qwVector3.h"
#include "render/scene/qw3DObject.h"
#include "render/frame/qwMaterial.h"

class qwBillboardVertexBuffer;
class qwTexture;

class qwBillboard : public qw3DObject
{
public:
    qwBillboard();
    ~qwBillboard() override;
    // The billboards alive: the quads a frame may draw, for the draw batch's room.
    static std::size_t Live();

    // Places the quad and hands it to the manager's draw batch, which merges it with the
    // billboards of the same look around it or has it drawn by itself (DrawQuadNow).
    bool Render(qwRenderContext& ctx) override;
    // Draws four placed vertices from the billboard's own buffer, a strip of two triangles.
    void DrawQuadNow(const void* vertices);
    void OnCreate() override { OnRestore(); }
    void OnRestore() override;
    void OnInvalidate() override { ReleaseBuffer(); }

    // Replaces the texture stages with one stage of the named texture (clamped in u and v) and
    // sizes the quad from the texture. Returns the texture, or null when the name gives none
    // (the stage then draws without texture and the size stays as it was).
    qwTexture* SetTexture(const std::string& name, bool mipmapped);
    // Recomputes the size from the texture and makes the larger side the bounding radius.
    void SetScale(float scale);
    float GetScale() const { return scale_; }
    // Keeps the quad at this many screen pixels whatever its distance.
    void SetPixelSize(std::int32_t width, std::int32_t height);
    // A fixed orientation: the quad's right and up axes are the first two columns.
    void SetOrientationMatrix(const math::Matrix& matrix);
    // A fixed orientation from yaw (y), pitch (x) and roll (z) in radians.
    void SetOrientation(const qwVector3& angles);
    using qw3DObject::SetOrientation;
    void FaceCamera() { faceCamera_ = true; }
    void SetBottomAnchored(bool on) { bottomAnchored_ = on; }
    void SetZEnable(bool on) { material_.depthTest = on; }
    void SetZWriteEnable(bool on) { material_.depthWrite = on; }

    // Deletes the vertex buffer.
    void ReleaseBuffer();

    qwMaterial& GetMaterial() { return material_; }
    const qwColor& GetColor() const { return color_; }
    void SetColor(const qwColor& color) { color_ = color; }
    // World positions of the four corners the last draw wrote, in drawing order.
    const qwVector3* GetCorners() const { return corners_; }
    float GetWidth() const { return width_; }
    float GetHeight() const { return height_; }
    std::int32_t GetPixelWidth() const { return pixelWidth_; }
    std::int32_t GetPixelHeight() const { return pixelHeight_; }
    bool IsFacingCamera() const { return faceCamera_ != 0; }
    bool IsFixedPixelSize() const { return fixedPixelSize_ != 0; }
    const math::Matrix& GetOrientationMatrix() const { return orientationMatrix_; }
    qwBillboardVertexBuffer* GetVertexBuffer() const { return vertexBuffer_.get(); }
    void GetTexCoords(float& uMin, float& vMin, float& uMax, float& vMax) const
    {
        uMin = uMin_;
        vMin = vMin_;
        uMax = uMax_;
        vMax = vMax_;
    }

protected:
    std::unique_ptr<qwBillboardVertexBuffer> vertexBuffer_;
    qwVector3 corners_[4];
    qwMaterial material_;
    qwColor color_;
    float scale_ = 1.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
    std::int32_t pixelWidth_ = 0;
    std::int32_t pixelHeight_ = 0;
    float uMin_ = 0.0f;
    float vMin_ = 0.0f;
    float uMax_ = 0.0f;
    float vMax_ = 0.0f;
    math::Matrix orientationMatrix_;
    std::uint8_t faceCamera_ = 1;
    std::uint8_t fixedPixelSize_ = 0;
    std::uint8_t bottomAnchored_ = 0;
};
