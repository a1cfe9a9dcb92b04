#pragma once
// A mesh drawn with the translation of the view removed, so it moves with the camera and appears
// infinitely far away: the sky's cloud planes. Blended, sorted subsets still go to the frame's
// transparent pass, which draws them later with the full view; the sky's materials avoid that.

#include <cstdint>
#include <string>

#include "render/mesh/qwMesh.h"

class qwRotationOnlyMesh : public qwMesh
{
public:
    explicit qwRotationOnlyMesh(const std::string& fileName) : qwMesh(fileName) {}
    qwRotationOnlyMesh(QM_File* file, std::int32_t geoIndex) : qwMesh(file, geoIndex) {}

    bool Render(qwRenderContext& ctx) override;
};
