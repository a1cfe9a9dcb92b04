#pragma once
// The camera fly-throughs of a job's intro: the scripts start them (animateCamera) and end them
// (introComplete), and the mission manager ends an intro whose script failed. Each fly-through
// hangs under the scene root that was current when it started; the list holds one reference on
// both, so taking it off later is safe even after its level went.

#include <vector>

class qw3DObject;
class qwCameraAnimation;

namespace game {

// Hangs the animation under the root and keeps it in the list; false (and nothing kept) when the
// root refuses it.
bool KeepIntroAnimation(qwCameraAnimation* animation, qw3DObject* root);
// The fly-throughs started, in order.
const std::vector<qwCameraAnimation*>& GetCameraAnimations();
// Takes every one of them off its scene root and empties the list (the intro's end, shut-down).
void ClearCameraAnimations();
// The intro's end: its fly-throughs go, the camera is reset and the mission manager ends the intro.
void EndIntro();

} // namespace game
