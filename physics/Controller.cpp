#include "physics/Controller.h"

#include <algorithm>
#include <cmath>

#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Constraints.h"

namespace {

kit::RigidBody* RigidOf(PhysicsBody* body)
{
    return body ? body->GetRigidBody() : nullptr;
}

} // namespace

Controller::Controller(std::string name, kit::Constraint* constraint, PhysicsBody* body1, PhysicsBody* body2,
                       kit::ConstraintGroup* group)
    : group_(group), name_(std::move(name)), constraint_(constraint), body2_(body2), body1_(body1)
{
}

Controller::~Controller()
{
    // The group owns the joint: taking it out deletes it.
    if (group_ && constraint_)
        group_->RemoveConstraint(constraint_);
}

void Controller::Register()
{
    if (Physics* physics = Physics::GetInstance())
        physics->AddAction(this);
}

// ---- Hinge ----

HingeController::HingeController(std::string name, kit::HingeConstraint* hinge, PhysicsBody* body1, PhysicsBody* body2,
                                 kit::ConstraintGroup* group)
    : Controller(std::move(name), hinge, body1, body2, group)
{
    if (hinge && hinge->IsLimited()) {
        lower_ = hinge->GetMin();
        upper_ = hinge->GetMax();
    }
    min_ = std::min(lower_, upper_);
    max_ = std::max(lower_, upper_);
    if (hinge) {
        axes_[0] = hinge->GetAxisA();
        axes_[1] = hinge->GetReferenceA();
        axes_[2] = hinge->GetReferenceB();
    }
    Register();
}

kit::Constraint* HingeController::GetConstraint() const
{
    return constraint_;
}

kit::HingeConstraint* HingeController::GetHinge() const
{
    return static_cast<kit::HingeConstraint*>(constraint_);
}

// ---- Point ----

PointController::PointController(std::string name, kit::PointToPointConstraint* joint, PhysicsBody* body1,
                                 PhysicsBody* body2, kit::ConstraintGroup* group)
    : Controller(std::move(name), joint, body1, body2, group)
{
    Register();
}

// ---- Limited point ----

LimitedPointController::LimitedPointController(std::string name, kit::LimitedPointConstraint* joint, PhysicsBody* body1,
                                               PhysicsBody* body2, kit::ConstraintGroup* group)
    : Controller(std::move(name), joint, body1, body2, group)
{
    if (joint) {
        float widest = -1.0f;
        for (int pair = 0; pair < 3; ++pair) {
            const auto p = static_cast<kit::LimitedPointConstraint::Pair>(pair);
            const float range = std::fabs(joint->GetMax(p) - joint->GetMin(p));
            if (range > widest) {
                widest = range;
                widest_ = pair;
                widestMin_ = joint->GetMin(p);
                widestMax_ = joint->GetMax(p);
            }
        }
    }
    Register();
}

// ---- Wheel ----

WheelController::WheelController(std::string name, kit::WheelConstraint* wheel, PhysicsBody* body1, PhysicsBody* body2,
                                 kit::ConstraintGroup* group)
    : Controller(std::move(name), wheel, body1, body2, group)
{
    Register();
}

kit::Constraint* WheelController::GetConstraint() const
{
    return constraint_;
}

kit::WheelConstraint* WheelController::GetWheel() const
{
    return static_cast<kit::WheelConstraint*>(constraint_);
}

// ---- Prismatic ----

PrismaticController::PrismaticController(std::string name, PhysicsBody* body1, PhysicsBody* body2,
                                         kit::ConstraintGroup* group, const qwVector3& axis, float limit1, float limit2)
    : Controller(std::move(name), nullptr, body1, body2, group), limit1_(limit1), limit2_(limit2),
      min_(std::min(limit1, limit2)), max_(std::max(limit1, limit2))
{
    if (Physics* physics = Physics::GetInstance())
        constraint_ = physics->CreatePrismaticConstraint(RigidOf(body1), RigidOf(body2), axis, min_, max_, group);
    Register();
}

// ---- Ragdoll ----

RagdollController::RagdollController(std::string name, kit::RagdollConstraint* joint, PhysicsBody* body1,
                                     PhysicsBody* body2, kit::ConstraintGroup* group)
    : Controller(std::move(name), joint, body1, body2, group)
{
    Register();
}

// ---- Named springs ----

float SpringNamedAction::GetRestLength() const
{
    return spring_ ? spring_->GetRestLength() : 0.0f;
}

void SpringNamedAction::SetRestLength(float length)
{
    if (spring_)
        spring_->SetRestLength(length);
}

kit::RigidBody* SpringNamedAction::GetBodyA() const
{
    return spring_ ? spring_->GetBodyA() : nullptr;
}

kit::RigidBody* SpringNamedAction::GetBodyB() const
{
    return spring_ ? spring_->GetBodyB() : nullptr;
}

qwVector3 SpringNamedAction::GetWorldEndA() const
{
    return spring_ ? spring_->GetWorldEndA() : qwVector3();
}

qwVector3 SpringNamedAction::GetWorldEndB() const
{
    return spring_ ? spring_->GetWorldEndB() : qwVector3();
}
