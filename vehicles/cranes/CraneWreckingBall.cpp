/*
 * Builds the plain wrecking-ball crane on the crane base. A file-scope registrar hands it to the
 * vehicle factory, and the constructor loads its model and wires controls under its own binding
 * name. Each Update runs the crane frame before damping the ball, and the damping is skipped when
 * FindBall finds no ball.
 */
#include "vehicles/cranes/CraneWreckingBall.h"

#include "physics/PhysicsBody.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<CraneWreckingBall> registrar;

} // namespace

const qwTypeRecord& CraneWreckingBall::TypeRecord()
{
    static const qwTypeRecord record("CraneWreckingBall", 11, nullptr);
    return record;
}

CraneWreckingBall::CraneWreckingBall() : Crane("Resources/CraneWreckingBall/CraneWreckingBall.qmf")
{
    WireControls();
}

const std::string& CraneWreckingBall::GetTypeName() const
{
    return TypeRecord().GetName();
}

int CraneWreckingBall::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& CraneWreckingBall::GetTypeRecord() const
{
    return TypeRecord();
}

void CraneWreckingBall::WireControls()
{
    WireCraneControls("CraneWreckingBall", false);
}

void CraneWreckingBall::Update(float dt)
{
    Crane::Update(dt);
    if (PhysicsBody* ball = FindBall())
        DampBody(ball->GetRigidBody());
}
