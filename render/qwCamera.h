#pragma once
// The player's view: the one camera the graphics manager owns, turned into the view and
// projection matrices the device draws with. This holds the members the manager reads (clip
// distances, field of view, aspect, position, the two matrices and the projection-changed flag)
// and the projection and unprojection rules; the camera modes, smoothing and scene-object base
// build on it.

#include "render/math/Matrix.h"
#include "render/math/qwVector3.h"

class qwCamera
{
public:
    qwCamera();
    virtual ~qwCamera() = default;

    // The start values: base position (0, 60, -100) looking along +z, field of view pi/4, aspect
    // 4/3, clip distances 0.25 and 2000; the projection is rebuilt.
    void Reset();

    // The left-handed perspective projection of the field of view, aspect and clip distances. It
    // flags the projection as changed, so the next frame sends it to the device.
    void RebuildProjection();

    // A screen point (pixels, with z from 0 at the near plane to 1 at the far plane) in the world.
    // The viewport size comes from the device when there is one.
    void Unproject(qwVector3& out, const qwVector3& screen);

    virtual void SetPosition(const qwVector3& position) { position_ = position; }
    const qwVector3& GetPosition() const { return position_; }
    void SetView(const math::Matrix& view) { view_ = view; }
    const math::Matrix& GetView() const { return view_; }
    const math::Matrix& GetProjection() const { return projection_; }
    bool ProjectionChanged() const { return projectionChanged_; }
    void ClearProjectionChanged() { projectionChanged_ = false; }

    float nearDistance = 0.25f;
    float farDistance = 2000.0f;
    float fieldOfView = 0.0f; // vertical, radians
    float aspect = 4.0f / 3.0f;
    float viewportWidth = 800.0f;
    float viewportHeight = 600.0f;

private:
    qwVector3 position_;
    math::Matrix view_;
    math::Matrix projection_;
    float depthTerm_ = 0.0f; // the projection's depth translation as last built
    bool projectionChanged_ = false;
};
