#pragma once
// The sound operations of the world. The sound manager fills it by default (ManagerSound); tests
// put a recorder in its place. This base plays nothing and answers false.

#include "render/math/qwVector3.h"

#include <string>

class IWorldSound
{
public:
    virtual ~IWorldSound() = default;
    // Plays the file once at the volume (hundredths of a decibel, 0 = full), placed at the position
    // when positional.
    virtual void PlayOnce(const std::string& file, int volume, bool positional, const qwVector3& position) {}
    // Gets the file ready to be played once, placed or not, as the jobsite loads.
    virtual void Preload(const std::string& file, bool positional) {}
    // Whether placed sounds are heard from where they are.
    virtual bool Is3DSoundEnabled() { return false; }
    // Moves the listener (the camera's ears).
    virtual void SetListenerPosition(const qwVector3& position) {}
    // Turns the listener to face front with its head toward up.
    virtual void SetListenerOrientation(const qwVector3& front, const qwVector3& up) {}
};
