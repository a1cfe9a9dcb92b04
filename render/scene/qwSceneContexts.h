#pragma once
// What the scene traversals carry: the update context (frame time, the world-matrix stack, the
// camera), the render context (the device first, then the manager's pieces) and a ray query with
// the hits it collects. The graphics manager owns one update and one render context.

#include <memory>
#include <string>
#include <vector>

#include "render/math/MatrixStack.h"
#include "render/math/qwVector3.h"

namespace gfx {
class Device;
}
class qw3DObject;
class qwGraphicsManager;

struct qwUpdateContext
{
    float frameTime = 0.0f; // seconds, as the frame measured it
    math::MatrixStack matrixStack;
    qw3DObject* camera = nullptr; // not owned
};

struct qwRenderContext
{
    gfx::Device* device = nullptr;        // not owned
    qwGraphicsManager* manager = nullptr; // not owned; fog switch and frustum tests
};

struct qwRayHit
{
    qw3DObject* object = nullptr; // not owned
    std::string subset;
    float t = 0.0f, u = 0.0f, v = 0.0f;
    qwVector3 point;             // in the object's local space
    qwVector3 normal;            // unit, local space
    qw3DObject* owner = nullptr; // a model names itself here
};

struct qwRayQuery
{
    qwVector3 origin;    // world space
    qwVector3 direction; // world space
    std::vector<std::shared_ptr<qwRayHit>> hits;
};
