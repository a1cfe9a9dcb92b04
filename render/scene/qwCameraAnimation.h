#pragma once
// Timed tracks that move a scene object, and the camera fly-through built on them for scripted
// scenes. An animation sits in the render list; once its duration has passed it asks the graphics
// manager to remove it, and the camera keeps the last values.

#include <memory>
#include <vector>

#include "render/scene/qw3DObject.h"

class qwCamera;

// One timed change. Nothing happens before the start; between the times the value is
// interpolated; past the end the end value is applied once.
class qwAnimationTrack
{
public:
    qwAnimationTrack(float startTime, float endTime) : start(startTime), end(endTime) {}
    virtual ~qwAnimationTrack() = default;

    void Apply(qw3DObject* target, float time);
    bool IsDone() const { return done; }

    float start, end;
    bool done = false;

protected:
    // s runs from 0 at the start to 1 at the end.
    virtual void ApplyAt(qw3DObject* target, float s) = 0;
};

class qwPositionTrack : public qwAnimationTrack
{
public:
    qwPositionTrack(const qwVector3& a, const qwVector3& b, float t1, float t2)
        : qwAnimationTrack(t1, t2), from(a), to(b)
    {
    }
    qwVector3 from, to;

protected:
    void ApplyAt(qw3DObject* target, float s) override;
};

class qwRotationTrack : public qwAnimationTrack
{
public:
    qwRotationTrack(qwCamera* c, const qwVector3& a, const qwVector3& b, float t1, float t2)
        : qwAnimationTrack(t1, t2), from(a), to(b), camera(c)
    {
    }
    qwVector3 from, to; // angle triples
    qwCamera* camera;   // not owned

protected:
    void ApplyAt(qw3DObject* target, float s) override;
};

class qwFOVTrack : public qwAnimationTrack
{
public:
    qwFOVTrack(qwCamera* c, float a, float b, float t1, float t2) : qwAnimationTrack(t1, t2), from(a), to(b), camera(c)
    {
    }
    float from, to;
    qwCamera* camera; // not owned

protected:
    void ApplyAt(qw3DObject* target, float s) override;
};

class qwAnimation : public qw3DObject
{
public:
    // Advances the time, asks for removal once past a positive duration, then applies the tracks.
    bool Update(qwUpdateContext& ctx) override;

    void AddTrack(std::shared_ptr<qwAnimationTrack> track) { tracks.push_back(std::move(track)); }
    void SetDuration(float seconds) { duration = seconds; }
    float GetTime() const { return time; }
    bool RemovalQueued() const { return removalQueued_; }

    qw3DObject* target = nullptr; // the object the tracks move; not owned
    std::vector<std::shared_ptr<qwAnimationTrack>> tracks;
    float time = 0.0f;
    float duration = 0.0f;

private:
    bool removalQueued_ = false; // queued once; the queue holds the animation until it runs
};

class qwCameraAnimation : public qwAnimation
{
public:
    // A new animation (count 0) that moves the camera.
    static qwCameraAnimation* Create(qwCamera* camera);

    void AddPositionTrack(const qwVector3& from, const qwVector3& to, float startTime, float endTime);
    void AddRotationTrack(const qwVector3& from, const qwVector3& to, float startTime, float endTime);
    // Pairs of (pitch, yaw); the third angle is 0.
    void AddTargetTrack(float fromA0, float fromA1, float toA0, float toA1, float startTime, float endTime);
    void AddFOVTrack(float from, float to, float startTime, float endTime);

    // The tracks, then the camera's own update, so the camera shows the values this frame.
    bool Update(qwUpdateContext& ctx) override;

    qwCamera* camera = nullptr; // not owned
};
