// The level's questions to its terrain, in one place: the ground height, the terrain's size, its
// primitives for the camera's geometry and forgetting it when it leaves the objects. Without a
// terrain the ground is flat at kNoTerrainHeight and has no edges.

#include "world/level/qwLevel.h"

float qwLevel::GetHeight(float x, float z) const
{
    return kNoTerrainHeight;
}

bool qwLevel::GetTerrainSize(float& width, float& depth) const
{
    return false;
}

void qwLevel::CollectTerrainPrimitives(std::vector<kit::Primitive*>& out, bool includePhantoms,
                                       bool includeUnrendered) const
{
}

void qwLevel::ForgetTerrain(const GameObject* object) {}
