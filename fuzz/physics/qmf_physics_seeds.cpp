// Seeds for qmf_physics: working models of the physics records, written by the model builder.

#include "tests/support/SeedWriter.h"
#include "tests/support/physics/PhysicsModels.h"
#include "tools/content/ModelBuilder.h"

namespace {

std::vector<std::uint8_t> Rig()
{
    content::ModelBuilder m;
    physics_test::MakeRigModel(m);
    return m.Bytes();
}

// Every joint kind between three boxes, a disabled pair and a display-proxied body with a child.
std::vector<std::uint8_t> Joints()
{
    content::ModelBuilder m;
    for (const char* name : {"A", "B", "C"})
        m.AddBox(name, {1, 1, 1});
    m.AddBody("A", 2.0f, {0, 2, 0});
    m.AddBody("B", 2.0f, {2, 2, 0});
    QM_HavokRigidBody& c = m.AddBody("C", 2.0f, {0, 4, 0});
    c.useDisplayProxy = 1;
    c.displayProxyName = "B";
    m.AddBox("Roof", {1, 0.2f, 1}, {0, 0.6f, 0});
    m.AddChild(c, "Roof");
    m.AddDisabledPair("A", "B");
    QM_HavokConstraintSolver& s = m.AddSolver("Joints");
    m.AddLimitedPoint(s, "Lim", "A", "B", {1, 2, 0}, {1, 2, 0});
    m.AddWheel(s, "Whl", "A", "C", {0, 3, 0}, {1, 0, 0}, {0, 1, 0});
    m.AddPointToPoint(s, "P2P", "B", "C", {-1, 1, 0}, {1, -1, 0});
    m.AddRagdoll(s, "Rag", "", "C", {0, 5, 0}, {0, 1, 0}, {1, 0, 0});
    m.AddPrismatic(s, "Pri", "A", "C", {0, 1, 0}, 0.0f, 1.0f);
    return m.Bytes();
}

} // namespace

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    out.Add(Rig());
    out.Add(Joints());
    return out.Finish();
}
