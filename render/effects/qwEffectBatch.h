#pragma once
// A trail: a short list of points, newest first, drawn as a ribbon that faces the camera. Particles
// with the trail flag carry one each (the emitter's child list owns it) and feed it their
// positions; the bolt draws its jagged line with one. The ribbon is drawn in up to two passes
// (a wide coloured one and a narrow second one), each as one triangle strip that runs down one
// side of the points and back up the other. Its vertex buffer lives in the default pool: it is
// built on creation and restoration and dropped on invalidation; the points survive a reset.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/math/qwColor.h"
#include "render/math/qwVector3.h"
#include "render/scene/qw3DObject.h"
#include "render/frame/qwMaterial.h"

class qwBillboardVertexBuffer;

// How a trail looks and behaves; a value record the owner fills before building the trail.
struct qwEffectBatchParams
{
    std::int32_t maxPoints = 10; // older points are dropped beyond it
    float length = 100.0f;       // alpha fades to 0 over it; with clipping the ribbon stops there
    float width = 10.0f;         // full width of pass 0 in the middle section
    float taperIn = 5.0f;        // the width grows from 0 at the newest point over this distance
    float taperOut = 15.0f;      // and shrinks to 0 over this distance at the far end
    float endWidth = 2.0f;       // width at the end of the middle section
    float mergeDistance = 10.0f; // with merging, a new point only beyond this distance from the anchor
    qwColorRGBA colorAStart{1.0f, 1.0f, 0.0f, 1.0f};
    qwColorRGBA colorAEnd{1.0f, 1.0f, 0.0f, 0.0f};
    float edgeFade = 0.0f;    // edge alpha = centre alpha x (1 - edge fade)
    bool fadeAlong = false;   // alpha falls with the distance along the trail
    bool colorFade = false;   // colours move from start to end over the fade time
    float fadeTime = 0.0f;    // seconds
    std::int32_t ageing = 1;  // points age and expire
    float pointLife = 1.0f;   // seconds
    float secondWidth = 0.0f; // full width of pass 1, drawn only when above 0
    qwColorRGBA colorBStart{1.0f, 1.0f, 1.0f, 0.5f};
    qwColorRGBA colorBEnd{1.0f, 1.0f, 1.0f, 0.0f};
    bool clip = true;             // stop the ribbon at the length
    bool merge = false;           // extend the newest point instead of adding nearly collinear short ones
    bool removeWhenEmpty = false; // queue the trail for removal once it has no points
};

class qwEffectBatch : public qw3DObject
{
public:
    struct Point
    {
        qwVector3 position;
        float age = 0.0f; // seconds
    };
    // One vertex of the ribbon: position and a packed 0xAARRGGBB colour.
    struct Vertex
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        std::uint32_t color = 0;
    };
    static constexpr std::uint32_t VertexFormat = 0x42; // position and diffuse colour
    // Vertices one pass writes before its mirror.
    static constexpr std::uint32_t MaxPassVertices = 200;

    qwEffectBatch();
    explicit qwEffectBatch(const qwEffectBatchParams& params);
    ~qwEffectBatch() override;

    bool Update(qwUpdateContext& ctx) override;
    bool Render(qwRenderContext& ctx) override;
    void OnCreate() override;
    void OnInvalidate() override;
    void OnRestore() override;

    // Whether a new point was added; with merging, a point close to the newest and in line with
    // the trail moves the newest point instead.
    bool AddPoint(const qwVector3& position);
    void ClearPoints();
    // Half the ribbon's width at distance d from the newest point, for pass 0 or 1, over the
    // length measured by the last draw.
    float WidthAt(float d, int pass) const;

    const qwEffectBatchParams& GetParams() const { return params_; }
    std::uint32_t GetPointCount() const { return count_; }
    // Index 0 is the newest point. The index must be below the point count.
    const Point& GetPoint(std::uint32_t index) const { return ring_[(head_ + index) % ring_.size()]; }
    const qwColorRGBA& GetColorA() const { return colorA_; }
    const qwColorRGBA& GetColorB() const { return colorB_; }
    float GetMeasuredLength() const { return measuredLength_; }
    qwMaterial& GetMaterial() { return material_; }
    qwBillboardVertexBuffer* GetVertexBuffer() const { return vertexBuffer_.get(); }
    // Vertices the buffer holds: both passes with their mirrors.
    std::uint32_t GetBufferCapacity() const;

protected:
    qwEffectBatchParams params_;
    qwColorRGBA colorA_;
    qwColorRGBA colorB_;
    float fadeClock_ = 0.0f;
    bool anchored_ = false;
    qwVector3 anchor_;
    float measuredLength_ = 1.0f; // length of the ribbon at the last draw
    float alphaScale_ = 1.0f;

private:
    Point& PointAt(std::uint32_t index) { return ring_[(head_ + index) % ring_.size()]; }
    void PushNewest(const qwVector3& position);
    // Walks the points for one pass into the scratch pairs; returns the vertices written.
    std::uint32_t WalkPass(int pass, const qwVector3& right);

    std::unique_ptr<qwBillboardVertexBuffer> vertexBuffer_;
    // The points as a double-ended queue in a ring: it grows to the maximum point count once and
    // then adds and drops points without touching the heap, frame after frame.
    std::vector<Point> ring_;
    std::uint32_t head_ = 0;
    std::uint32_t count_ = 0;
    qwMaterial material_;
    // Each pass's vertices before its mirror (edge, centre pairs), the second pass's in the second
    // half, sized once at construction so the draw never reads back from the write-only buffer.
    std::vector<Vertex> scratch_;
};
