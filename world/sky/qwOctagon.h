#pragma once
// A ring wall of textured segments standing on the ground around the terrain's centre: it shows the
// player an area of the jobsite. Each segment is one subset of its mesh, so each can carry its own
// texture. Drawn unlit and without fog after the terrain (sort key -39), with the depth test on and
// depth writes off: the ground in front of it hides it, the ground behind it never paints over it,
// and it never floats in the sky as a band drawn before everything else.

#include <cstdint>
#include <string>

#include "physics/GameObject.h"

class qwLevel;
class qwMesh;

class qwOctagon : public GameObject
{
public:
    static constexpr std::int32_t kSortKey = -39;
    // A script's segment count is capped here: no allocation grows without bound from a number.
    static constexpr int kMaxSegments = 1024;

    qwOctagon();
    ~qwOctagon() override;
    qwOctagon(const qwOctagon&) = delete;
    qwOctagon& operator=(const qwOctagon&) = delete;

    qw3DObject* GetModel() const override;
    void Update(float) override {}

    // n segments (capped at kMaxSegments) on the circle of the radius around the centre of the
    // level's built terrain, from its outside height up by the height. False (no mesh) without a
    // built terrain or a renderer, for n at or below 0, for numbers that are not finite, or when
    // already set up.
    bool Setup(int segments, float radius, float height, const qwLevel& level);
    // The segment's texture stage becomes the file's texture; a file that does not load leaves it
    // without one. Indices outside the segments are ignored.
    void SetTexture(int segment, const std::string& texture);

    int GetSegmentCount() const { return segments_; }
    qwMesh* GetMesh() const { return mesh_; }

private:
    qwMesh* mesh_ = nullptr; // one reference
    int segments_ = 0;
};
