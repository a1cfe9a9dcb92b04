#pragma once
// A mesh drawn with the translation of the view removed, so it moves with the camera and appears
// infinitely far away: the sky box and its cloud planes. Its subsets are culled against the
// rotation-only frustum, the one they are drawn with. Blended, sorted subsets still go to the frame's
// transparent pass, which draws them later with the full view; the sky's materials avoid that.

#include <cstdint>
#include <string>

#include "render/mesh/qwMesh.h"

class qwRotationOnlyMesh : public qwMesh
{
public:
    explicit qwRotationOnlyMesh(const std::string& fileName) : qwMesh(fileName) {}
    qwRotationOnlyMesh(QM_File* file, std::int32_t geoIndex) : qwMesh(file, geoIndex) {}
    // Built in code, as qwMesh's own code-built form (the sky box and its cloud layers).
    qwRotationOnlyMesh(std::uint32_t fvf, std::int32_t triangleCount, std::int32_t vertexCount,
                       std::int32_t subsetCount = 1)
        : qwMesh(fvf, triangleCount, vertexCount, subsetCount)
    {
    }

    bool Render(qwRenderContext& ctx) override;
};
