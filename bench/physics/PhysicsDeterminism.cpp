// Runs the 500-box scene for 300 frames and prints a hash of every body's pose, so two runs (two
// processes, two machines) can be compared.

#include <cstdio>

#include "physics/Physics.h"
#include "tests/support/physics/PhysicsScene.h"

int main()
{
    Physics physics;
    auto bodies = physics_test::BuildBoxScene(physics, 500);
    for (int f = 0; f < 300; ++f)
        physics.Step(1.0f / 30.0f + 1e-4f);
    std::printf("%016llx\n", static_cast<unsigned long long>(physics_test::PoseHash(bodies)));
    return 0;
}
