#pragma once
// One track of a tracked machine: a copy of the track's model node that draws from its own vertex
// copies, so the machine can slide the track's texture along as its rollers turn. The scene tree it
// hangs in owns it.

#include <cstdint>
#include <vector>

#include "render/mesh/qwModel.h"

class TankTreadModel : public qwDynamicModel
{
public:
    // Stands where the node stands, under the same mesh.
    explicit TankTreadModel(const qwModel& node);

    // Gives every subset its own vertices, then reads the v of the source vertices of each subset
    // with a first texture set.
    void OnCreate() override;
    // Every textured subset's v becomes its source v plus the offset; u stays. In place, once per
    // frame, allocating nothing.
    void SetTreadOffset(float offset);

private:
    // A textured subset: where its source v's start in sourceV_, and its vertex layout.
    struct Textured
    {
        std::int32_t subset;
        std::size_t first;
        std::int32_t count;
        std::uint32_t stride, uv;
    };
    // The source vertices never change, so their v's are read once and a frame's rewrite locks only
    // the drawn copy.
    std::vector<Textured> textured_;
    std::vector<float> sourceV_;
};
