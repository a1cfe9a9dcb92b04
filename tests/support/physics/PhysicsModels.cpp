/*
 * Fills a model builder with the rig. Each box shape is declared before the body of the same name,
 * followed by the cab's proxy and child, the ground, the disabled pair, the solver with its hinge
 * and slide, and the spring, dashpot and lights that refer to those bodies by name.
 */
#include "tests/support/physics/PhysicsModels.h"

namespace physics_test {

void MakeRigModel(content::ModelBuilder& m)
{
    m.AddBox("Base", {1, 1, 1});
    m.AddBody("Base", 0.0f, {0, 5, 0});
    m.AddBox("Arm", {1, 0.2f, 0.2f});
    m.AddBody("Arm", 5.0f, {1.5f, 5, 0});
    m.AddBox("Weight", {0.2f, 0.2f, 0.2f});
    m.AddBody("Weight", 10.0f, {1.8f, 3.9f, 0});
    m.AddBox("Sled", {0.4f, 0.4f, 0.4f});
    m.AddBody("Sled", 2.0f, {0, 7, 0});
    m.AddBox("PairA", {1, 1, 1});
    m.AddBody("PairA", 1.0f, {5, 0.5f, 0});
    m.AddBox("PairB", {1, 1, 1});
    // PairB's centre is 0.3 m from PairA's, so the two 1 m boxes start overlapping; the disabled
    // pair added at the end keeps them from colliding.
    m.AddBody("PairB", 1.0f, {5.3f, 0.5f, 0});
    m.AddBox("Lid", {0.5f, 0.5f, 0.5f});
    m.AddBody("Lid", 1.0f, {5, 2.5f, 0});
    m.AddBox("Cab", {1, 1, 1});
    m.AddBox("CabShell", {1.1f, 1.1f, 1.1f});
    m.AddBox("CabTrim", {0.2f, 0.2f, 0.2f}, {0, 0.5f, 0}, "CabShell");
    // CabRoof gets no body of its own; it is attached to the cab as a child record below.
    m.AddBox("CabRoof", {1, 0.2f, 1}, {0, 0.6f, 0});
    QM_HavokRigidBody& cab = m.AddBody("Cab", 3.0f, {-4, 0.5f, 0});
    cab.useDisplayProxy = 1;
    cab.displayProxyName = "CabShell";
    m.AddChild(cab, "CabRoof");
    m.AddPlane("Ground", {0, 0, 0});
    m.AddDisabledPair("PairA", "PairB");

    QM_HavokConstraintSolver& solver = m.AddSolver("Main");
    QM_HavokHingeConstraint& hinge = m.AddHinge(solver, "ArmHinge", "Base", "Arm", {1.0f, 5, 0}, {0, 0, 1});
    hinge.isLimited = 1;
    hinge.angleLimits[0] = -0.5f;
    hinge.angleLimits[1] = 1.0f;
    m.AddPrismatic(solver, "SledSlide", "Base", "Sled", {1, 0, 0}, 2.0f, 0.0f);
    m.AddSpring("WeightSpring", "Arm", "Weight", {0.3f, 0, 0}, {0, 0.1f, 0}, 1.0f, 980.0f, 60.0f, 2);
    m.AddLinearDashpot("SledPull", "Sled", "", {0, 0, 0}, {3, 2, 0}, 50.0f, 10.0f);
    m.AddLight("Lamp1", {0, 8, 0});
    m.AddLight("Lamp2", {2, 8, 0});
}

} // namespace physics_test
