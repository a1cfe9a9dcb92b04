/*
 * Gives the do-nothing interface bases their bodies and serves the one environment; each slot
 * getter returns a function-local static base instance whenever its slot is null, so callers never
 * need to check for null.
 */
#include "physics/base/PhysicsEnvironment.h"

#include "physics/Physics.h"

PhysicalObject* IPhysicsObjects::FindObject(kit::RigidBody*)
{
    return nullptr;
}

void IPhysicsDebugLines::DrawLines(std::unique_ptr<DebugLineVertex[]>, std::uint32_t) {}

PhysicsEnvironment& PhysicsEnvironment::Get()
{
    static PhysicsEnvironment environment;
    return environment;
}

IPhysicsObjects& PhysicsEnvironment::Objects() const
{
    static IPhysicsObjects none;
    return objects_ ? *objects_ : none;
}

IPhysicsDebugLines& PhysicsEnvironment::DebugLines() const
{
    static IPhysicsDebugLines none;
    return debugLines_ ? *debugLines_ : none;
}
