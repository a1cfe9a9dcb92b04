#pragma once
// The sky tests' stage: the level tests' one (null device, physics, level manager, hooks bound to a
// recorder at graphic detail 2) with textures written in code and the mesh data read back from the
// renderer's pools.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "tests/world/level/LevelFixture.h"
#include "tools/content/WorldFixtures.h"

namespace sky_test {

class SkyTest : public bftest::LevelTest
{
protected:
    // An 8 x 8 texture of one colour under the working folder.
    std::string WriteTexture(const std::string& name, content::Rgba colour = {200, 100, 50, 255})
    {
        EXPECT_TRUE(content::Texture((dir.Path() / name).string(), 8, 8, [colour](int, int) { return colour; }));
        return name;
    }

    // The subset's vertices as floats (a packed colour comes back as its bits).
    std::vector<float> Vertices(const qwMesh& mesh, const qwMeshSubset& subset)
    {
        const std::uint32_t stride = qwMesh::VertexSize(mesh.GetVertexFormat());
        std::vector<float> out(std::size_t(subset.GetVertexCount()) * stride / sizeof(float));
        if (const std::uint8_t* from = manager->LockVertices(subset.vertexHandle)) {
            std::memcpy(out.data(), from, out.size() * sizeof(float));
            manager->UnlockVertices(subset.vertexHandle);
        }
        return out;
    }

    std::vector<std::uint16_t> Indices(const qwMeshSubset& subset)
    {
        std::vector<std::uint16_t> out(std::size_t(subset.GetIndexCount()));
        if (const std::uint8_t* from = manager->LockIndices(subset.indexHandle)) {
            std::memcpy(out.data(), from, out.size() * sizeof(std::uint16_t));
            manager->UnlockIndices(subset.indexHandle);
        }
        return out;
    }

    static std::uint32_t Bits(float f)
    {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }

    // Objects of the level with that name.
    static int CountNamed(const qwLevel& level, const std::string& name)
    {
        int n = 0;
        for (GameObject* o : level.Objects().Objects())
            n += o->GetName() == name;
        return n;
    }
};

} // namespace sky_test
