#include "world/dirt/MagicDirt.h"

void MagicDirt::Step(float dt) {}

bool MagicDirt::AddDirt(float x, float y, float z)
{
    return false;
}

void MagicDirt::RemoveAll() {}
