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

// The collision detector's value 0.1: contact points farther apart than this (m) are not solved.
inline constexpr float kDetectorTolerance = 0.1f;

// Damping stays 0: the drag action applies the world's own air-drag law.
inline constexpr float kLinearDamping = 0.0f;
inline constexpr float kAngularDamping = 0.0f;

// The drag action's factors.
inline constexpr float kDragLinear = 0.1f;
inline constexpr float kDragAngular = 0.3f;

} // namespace kit::tuning
