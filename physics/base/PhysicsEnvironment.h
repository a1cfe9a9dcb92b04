#pragma once
// The one object through which the physics world reaches what lies above it: the objects that own
// its bodies (the level manager puts itself in as it starts) and the drawer of its debug wireframe
// (the application, once the graphics are up). Physics includes nothing of the higher libraries.
// Nothing filled in is owned: each filler outlives its filling. An unfilled slot is its interface's
// do-nothing base. Single-threaded, like the physics world.

#include <cstdint>
#include <memory>

class PhysicalObject;
struct DebugLineVertex;

namespace kit {
class RigidBody;
} // namespace kit

// Who owns a body, for the phantom events' objects. This base knows no owner.
class IPhysicsObjects
{
public:
    virtual ~IPhysicsObjects() = default;
    // The physical object that owns the body, or null.
    virtual PhysicalObject* FindObject(kit::RigidBody* body);
};

// Where the debug wireframe goes. This base drops it.
class IPhysicsDebugLines
{
public:
    virtual ~IPhysicsDebugLines() = default;
    // Takes count vertices, two per line, to draw with the next frame.
    virtual void DrawLines(std::unique_ptr<DebugLineVertex[]> vertices, std::uint32_t count);
};

class PhysicsEnvironment
{
public:
    // The one environment.
    static PhysicsEnvironment& Get();

    IPhysicsObjects& Objects() const;
    IPhysicsDebugLines& DebugLines() const;

    // Each puts its slot in (null puts the do-nothing base back).
    void SetObjects(IPhysicsObjects* objects) { objects_ = objects; }
    void SetDebugLines(IPhysicsDebugLines* lines) { debugLines_ = lines; }
    // Puts every default back.
    void Reset() { *this = PhysicsEnvironment{}; }

private:
    IPhysicsObjects* objects_ = nullptr;
    IPhysicsDebugLines* debugLines_ = nullptr;
};
