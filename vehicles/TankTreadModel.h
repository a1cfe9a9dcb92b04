#pragma once
// One track of a tracked machine: a copy of the track's model node that draws from its own vertex
// copies, so the machine can slide the track's texture along as its rollers turn. The scene tree it
// hangs in owns it.

#include "render/mesh/qwModel.h"

class TankTreadModel : public qwDynamicModel
{
public:
    // Stands where the node stands, under the same mesh.
    explicit TankTreadModel(const qwModel& node);

    // Every textured subset's v becomes its source v plus the offset; u stays. In place, once per
    // frame, allocating nothing.
    void SetTreadOffset(float offset);
};
