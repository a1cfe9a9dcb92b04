#pragma once
// Fills every part of the world's environment but the jobsite (a real level manager's) with a
// recorder for its lifetime: each call the world makes upwards (scripts, missions, loading tire,
// particles) and to the camera and the sounds becomes one line of one log, in call order; the camera
// and the sound manager answer from fields the test sets. Destroying the recorder puts every
// default back.

#include <functional>
#include <string>
#include <vector>

#include "world/base/WorldEnvironment.h"

namespace bftest {

class WorldRecorder : public IWorldScripts,
                      public IWorldMission,
                      public IWorldApp,
                      public IWorldCamera,
                      public IWorldSound
{
public:
    WorldRecorder();
    ~WorldRecorder() override;
    WorldRecorder(const WorldRecorder&) = delete;
    WorldRecorder& operator=(const WorldRecorder&) = delete;

    bool RunString(const std::string& text) override;
    bool CallFunction(const std::string& module, const std::string& function, const std::string& format,
                      int argument) override;

    void ClearMission() override { Line("mission clear"); }
    void ScrewUp() override { Line("mission screw up"); }

    void SpinLoadingTire() override { Line("spin"); }
    int GetGraphicDetail() const override { return graphicDetail; }
    WorldPoint MousePosition() override { return mouse; }

    void SetMode(int mode) override;
    void SetMoveSpeed(float x, float y, float z) override;
    void SetTurnSpeed(float x, float y, float z) override;
    void SetTargetSmoothing(bool on) override;
    void SetPositionSmoothing(bool on) override;
    void SetTargetDelay(bool on, int frames) override;
    void CancelHold() override;
    void Snap() override;
    bool GetPosition(qwVector3& position) override;
    bool GetFrontAndUp(qwVector3& front, qwVector3& up) override;

    void PlayOnce(const std::string& file, int volume, bool positional, const qwVector3& position) override;
    bool Is3DSoundEnabled() override { return sound3D; }
    void SetListenerPosition(const qwVector3& position) override;
    void SetListenerOrientation(const qwVector3& front, const qwVector3& up) override;

    // The lines that start with the prefix, in order.
    std::vector<std::string> Lines(const std::string& prefix) const;
    int Count(const std::string& line) const;

    std::vector<std::string> log;
    // Called after each line is logged (a test can note the state of the world at that moment).
    std::function<void(const std::string& line)> onLine;
    // Run for each script line and function call, after logging (a test's stand-in script).
    std::function<void(const std::string& text)> onRunString;
    std::function<void(const std::string& module, const std::string& function, int argument)> onCallFunction;

    int graphicDetail = 2;
    WorldPoint mouse;
    bool sound3D = false;
    bool hasCamera = true;
    qwVector3 cameraPosition{1.0f, 2.0f, 3.0f};
    qwVector3 cameraFront{0.0f, 0.0f, 1.0f};
    qwVector3 cameraUp{0.0f, 1.0f, 0.0f};

private:
    void Line(std::string line);
};

} // namespace bftest
