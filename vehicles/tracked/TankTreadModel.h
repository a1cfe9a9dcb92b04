#pragma once
// One track of a tracked machine: a copy of the track's model node whose subsets slide the track's
// texture along as its rollers turn. The slide is a texture transform at draw time, so the mesh's
// vertices are shared and never rewritten. The scene tree it hangs in owns it.

#include <cstdint>
#include <vector>

#include "render/mesh/qwModel.h"

class TankTreadModel : public qwModel
{
public:
    // Stands where the node stands, under the same mesh.
    explicit TankTreadModel(const qwModel& node);

    // Copies the mesh's subsets, then notes those that draw a first texture set.
    void OnCreate() override;
    // Every textured subset draws its v moved by the offset; u stays. Once per frame, touching
    // only the subsets' materials.
    void SetTreadOffset(float offset);

private:
    // The subsets with a first texture set.
    std::vector<std::int32_t> textured_;
    float offset_ = 0.0f;
};
