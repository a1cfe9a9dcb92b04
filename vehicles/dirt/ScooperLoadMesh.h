#pragma once
// The load a scooper shows: a mound in the scoop that grows and shrinks with the load. The
// scooper owns the parameters and asks the world for the mesh, which the world draws with the
// ground's own dirt texture.

#include <array>

#include "render/math/qwVector3.h"

// How the load is shown: the grid spacing of the mound (metres), the (empty, full) pairs of its
// ellipse's extents along the load surface's two sides (fractions of the side lengths), the
// (empty, full) mound heights (metres), and whether the ground outside the ellipse fades out.
struct ScooperSettings
{
    float gridSpacing = 0.1f;
    float firstExtentEmpty = 0.5f;
    float firstExtentFull = 1.0f;
    float secondExtentEmpty = 0.0f;
    float secondExtentFull = 0.5f;
    float moundHeightEmpty = 0.5f;
    float moundHeightFull = 1.0f;
    bool fade = false;

    bool operator==(const ScooperSettings&) const = default;
};

// The eight edge points of a load surface, in the frame of the node the mound hangs under: pairs
// (0, 1), (2, 3), (4, 5), (6, 7) run from where one corner of the surface lies when the scoop is
// empty to where it lies when it is full.
using LoadOutline = std::array<qwVector3, 8>;

class ScooperLoadMesh
{
public:
    // A fill of the scoop from 0 (empty) to 1 (full); the shown mound morphs towards it.
    virtual void SetFill(float fill) = 0;
    // Advances the morph by dt seconds (the scene's update pass calls it too).
    virtual void Update(float dt) = 0;
    virtual void SetShown(bool shown) = 0;
    virtual bool IsShown() const = 0;
    // Takes the mound off the scene and lets go of the scooper's hold on it: the pointer is not
    // used again.
    virtual void Detach() = 0;

protected:
    ~ScooperLoadMesh() = default;
};
