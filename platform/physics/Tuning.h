#pragma once
// Every tuning value of the physics kit in one place. They are chosen for stable stacking at a
// world step of 1/30 s split into two substeps.

namespace kit::tuning {

// Solver: sequential impulses in body insertion order, never randomised (the resolver kind 2 and
// solver kind 0 of the world set-up). Twenty iterations keep a stack of five boxes within about
// 2 cm of true at 60 substeps a second (ten let the top box wander off); split impulses keep
// penetration recovery from adding energy.
inline constexpr int kSolverIterations = 20;
inline constexpr float kErp = 0.2f;
inline constexpr float kSplitImpulseErp = 0.1f;
inline constexpr float kCfm = 0.0f;
inline constexpr float kSplitImpulsePenetrationThreshold = -0.02f;
inline constexpr float kLinearSlop = 0.0f;

// Convex hulls are shrunk by their margin before the library adds the margin back outside, so a
// resting contact lies on the true surface (to within the solver's slop), not a margin above it.
inline constexpr float kConvexMargin = 0.01f;
// Triangle meshes and height fields: the library's default of no margin.
inline constexpr float kConcaveMargin = 0.0f;

// The world set-up's two default body rates (0.5 each) are the speeds under which a body may fall
// asleep: linear in m/s, angular in rad/s, after kSleepTime seconds below both.
inline constexpr float kDefaultLinearRate = 0.5f;
inline constexpr float kDefaultAngularRate = 0.5f;
inline constexpr float kSleepTime = 2.0f;

// A tyre whose ground goes by slower than this (m/s) is not turned where it is drawn: a machine held
// where it stands reads a centimetre a second or so of the solver's residue while it does not move,
// and its wheels would creep round, and be placed and sent again, for as long as it stands.
inline constexpr float kStandingWheelSpeed = 0.02f;

// The collision detector's value 0.1: contact points farther apart than this (m) are not solved.
inline constexpr float kDetectorTolerance = 0.1f;

// Damping stays 0: the drag action applies the world's own air-drag law.
inline constexpr float kLinearDamping = 0.0f;
inline constexpr float kAngularDamping = 0.0f;

// The drag action's factors.
inline constexpr float kDragLinear = 0.1f;
inline constexpr float kDragAngular = 0.3f;

// A boundary (the world's edge) pushes a body that hits it above its owner's centre of mass down as
// well as back, so the push does not turn the owner about that centre (Subspace.cpp). The push down
// is at most the tangent of this angle (radians) times the push back, and the centre's reach to the
// contact counts as at least kBoundaryLeastReach metres: a contact right over the centre does not
// drive the machine into the ground.
inline constexpr float kBoundaryMostLean = 1.0471976f; // 60 degrees
inline constexpr float kBoundaryLeastReach = 0.5f;
// A contact whose way out of the boundary, laid flat, keeps less than this of its length is on a
// boundary's top or underside, which push up or down already.
inline constexpr float kBoundarySide = 0.7f;
// The most a boundary's push down changes the speed (m/s) of the body that takes it in one substep.
inline constexpr float kBoundaryMostDownSpeed = 2.0f;

// How much of a joint's positional error is corrected in one substep.
inline constexpr float kJointErp = 0.6f;

// Motor gains reach the library as the largest impulse a motor may give in one substep: gain x
// substep length x kMotorGain, the gain being a torque in N m. The substep is the world's nominal
// one (a 1/30 s step in two substeps).
inline constexpr float kMotorGain = 1.0f;
inline constexpr float kNominalSubstep = 1.0f / 60.0f;

} // namespace kit::tuning

// ---- Raycast vehicles ----
namespace kit::tuning::vehicle {

// A vehicle never has more wheels than this, whatever its file says.
inline constexpr int kMaxWheels = 16;
// Nor more forward gears.
inline constexpr int kMaxGears = 32;

// The driver input's reverse decision: the transmission goes into reverse when the pedal is pulled
// back while the vehicle rolls forward slower than this (m/s), and out of it when the pedal is
// pushed while it rolls backward slower than this.
inline constexpr float kReverseSpeed = 0.5f;

// The part of the side slip the bilateral friction takes out per substep and axle; the rest is left
// to the next substep so two axles pulling on one chassis never overshoot each other.
inline constexpr float kSideContactDamping = 0.2f;

// A radius at or below 0, or one that is not finite, becomes this (m).
inline constexpr float kFallbackRadius = 0.05f;

// The ranges every value read from a parameter file is clamped to. Each holds the validation's
// hard range of its key, so a file that passes validation reaches the vehicle unchanged; the limits
// only keep a wild file from producing infinities or a vehicle that explodes: the spring and damper
// limits keep the explicit suspension stable at a substep of 1/60 s even for a light chassis.
struct Range
{
    float low;
    float high;
};
inline constexpr Range kRadius{0.05f, 20.0f};
inline constexpr Range kWidth{0.0f, 20.0f};
inline constexpr Range kFriction{0.0f, 20.0f};
inline constexpr Range kViscosityFriction{0.0f, 1.0f};
inline constexpr Range kWheelMass{0.0f, 1.0e5f};
inline constexpr Range kChassisMass{1.0f, 1.0e7f};
inline constexpr Range kSteeringAngle{0.0f, 1.6f};  // radians, 90 degrees and a little
inline constexpr Range kSpeed{0.0f, 1000.0f};       // m/s
inline constexpr Range kTurningRate{0.0f, 3600.0f}; // degrees per second
inline constexpr Range kRpm{0.0f, 100000.0f};
inline constexpr Range kTorque{0.0f, 1.0e7f}; // N m
inline constexpr Range kFactor{0.0f, 1.0f};
inline constexpr Range kGearRatio{0.0f, 1000.0f};
inline constexpr Range kTorqueRatio{0.0f, 10.0f};
inline constexpr Range kTime{0.0f, 1.0e6f}; // s
inline constexpr Range kSuspensionLength{0.0f, 20.0f};
inline constexpr Range kStrength{0.0f, 200.0f}; // per unit of chassis mass
inline constexpr Range kDamping{0.0f, 20.0f};   // per unit of chassis mass
inline constexpr Range kHardpoint{-100.0f, 100.0f};
inline constexpr Range kCompressionVelocity{0.0f, 100.0f};
inline constexpr Range kAirDensity{0.0f, 10.0f};
inline constexpr Range kFrontalArea{0.0f, 1000.0f};
inline constexpr Range kDragCoefficient{0.0f, 10.0f};
inline constexpr Range kLiftCoefficient{-10.0f, 10.0f};
inline constexpr Range kExtraGravity{-1000.0f, 1000.0f};
inline constexpr Range kSpinDamping{0.0f, 100.0f};
inline constexpr Range kAngularSpeed{0.0f, 1000.0f};   // rad/s
inline constexpr Range kTorqueScale{0.0f, 2.0f};       // roll, pitch and yaw factors
inline constexpr Range kInertiaFactor{0.001f, 1.0e4f}; // times the chassis mass; 0 cannot be used
inline constexpr Range kUnusedFactor{-1.0e4f, 1.0e4f}; // stored, no effect
inline constexpr Range kSkidPoints{0.0f, 1000.0f};
inline constexpr Range kSkidEnergy{0.0f, 1.0e9f};
inline constexpr Range kAngularPower{-1.0e7f, 1.0e7f};

// Clamps into the range; a value that is not a number takes the range's low end, or 0 when the
// range holds 0.
inline float Clamp(float value, Range range)
{
    if (!(value == value))
        return range.low <= 0.0f && range.high >= 0.0f ? 0.0f : range.low;
    return value < range.low ? range.low : (value > range.high ? range.high : value);
}

} // namespace kit::tuning::vehicle
