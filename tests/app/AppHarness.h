#pragma once
// Runs the real application object in-process: the static managers built in their order, a fresh
// Brickfall, a clock that tests move by hand (or that moves by itself on every read, for start-up),
// an empty working folder, the renderer on the null device, the stand-in services recording
// every call, and the real scripting engine.

#include "app/Brickfall.h"
#include "app/StaticManagers.h"
#include "app/standins/StandinLog.h"
#include "gui/widgets/guiPlaceholder.h"
#include "physics/GameObject.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/base/qwTimer.h"
#include "tests/support/TempDir.h"
#include "tests/support/input/FakeInputBackend.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace bftest {

// A clock that advances by `step` seconds on every read, and by hand.
class SteppingClock
{
public:
    SteppingClock()
    {
        qw::SetTimerClock([this] {
            now_ += step_;
            return now_;
        });
    }
    ~SteppingClock() { qw::SetTimerClock({}); }
    void SetStep(double seconds) { step_ = static_cast<std::int64_t>(seconds * 1e9); }
    void Advance(double seconds) { now_ += static_cast<std::int64_t>(seconds * 1e9); }
    double Seconds() const { return static_cast<double>(now_) / 1e9; }

private:
    std::int64_t now_ = 1'000'000'000;
    std::int64_t step_ = 0;
};

// Window messages handed to the loop one by one; Frame runs whenever the queue is empty.
class ScriptedPump : public qwMessagePump
{
public:
    bool Peek(qwAppMessage& message) override
    {
        if (messages.empty())
            return false;
        message = messages.front();
        messages.pop_front();
        return true;
    }
    void Wait(int milliseconds) override { ++waits; }
    void ShowCursor(bool show) override { cursor.push_back(show); }

    std::deque<qwAppMessage> messages;
    int waits = 0;
    std::vector<bool> cursor;
};

inline qwAppMessage Message(qwAppMessage::Kind kind)
{
    qwAppMessage m;
    m.kind = kind;
    return m;
}

// Without the null device no graphics device exists, and the renderer fails to start.
inline void UseNullDevice(bool on)
{
    if (on)
        setenv("BRICKFALL_GFX", "null", 1);
    else
        unsetenv("BRICKFALL_GFX");
}

// The window the renderer sizes: an 800x600 client area on a 1024x768 desktop.
class FixedWindowHost final : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 1024, 768}; }
};

// The level manager is the real one. A level whose one object records every update it gets as
// "qwLevelMgr::Update" with its time, and a listener that records the level's destruction as
// "qwLevelMgr::DeleteLevel", keep the call log saying where the manager runs in a frame and in a
// shut-down.
class LevelCallRecorder
{
public:
    explicit LevelCallRecorder(qwLevelMgr& levels) : levels_(levels)
    {
        level_->AddObject(new UpdateRecorder(), false);
        levels.SetLevel(level_.get(), false);
        listener_ =
            levels.GetDestroyedListeners().Add([](qwLevel&) { standin::CallLog::Record("qwLevelMgr::DeleteLevel"); });
    }
    ~LevelCallRecorder()
    {
        if (qwLevelMgr::GetInstance() == &levels_)
            levels_.GetDestroyedListeners().Remove(listener_);
    }

private:
    class UpdateRecorder : public GameObject
    {
    public:
        void Update(float dt) override { standin::CallLog::Record("qwLevelMgr::Update", dt); }
    };

    qwLevelMgr& levels_;
    std::shared_ptr<qwLevel> level_ = std::make_shared<qwLevel>();
    int listener_ = 0;
};

class AppHarness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseNullDevice(true);
        standin::CallLog::Start();
        managers = std::make_unique<StaticManagers>();
        levelRecorder = std::make_unique<LevelCallRecorder>(managers->levels);
        app = std::make_unique<Brickfall>();
        app->SetGraphicsWindow(&graphicsWindow);
        // The level manager made the input manager; it reads a scripted keyboard and mouse.
        auto backend = std::make_unique<FakeInputBackend>();
        input = backend.get();
        qwInputManager::GetInstance()->SetBackend(std::move(backend));
    }

    void TearDown() override
    {
        delete ownedRecorder_;
        // Screens a test registered must not outlive it.
        game::ClearScreens();
        app.reset();
        levelRecorder.reset();
        managers.reset();
        // The level manager made the input manager; when Init never took it over, it is left.
        delete qwSingleton<qwInputManager>::GetInstance();
        delete qwSingleton<qwFileManager>::GetInstance();
        delete qwSingleton<qwAudioDevice>::GetInstance();
        standin::CallLog::Stop();
    }

    // The test hooks of the renderer's device, once Init made it.
    static gfx::TestControl* Device()
    {
        qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
        return graphics && graphics->GetDevice() ? graphics->GetDevice()->GetTestControl() : nullptr;
    }

    // Frames the device presented since the last ClearDeviceLog.
    static std::size_t Presents() { return Device() ? Device()->Log().Count(gfx::Op::Present) : 0; }
    static void ClearDeviceLog()
    {
        if (Device())
            Device()->Log().Clear();
    }

    // Runs Init on a clock that moves 10 ms per read, then stops the clock.
    void InitApp()
    {
        clock.SetStep(0.01);
        ASSERT_TRUE(app->Init(""));
        clock.SetStep(0.0);
    }

    // One frame of dt seconds.
    void FrameAfter(double seconds)
    {
        clock.Advance(seconds);
        app->Frame();
    }

    // Makes the next input poll fail, as a device lost for good would.
    void FailNextPoll()
    {
        qwInputManager::GetInstance()->SetActionCallback([](int, bool, int, int) { return false; });
        input->mouseRecords.PushButton(0, true);
    }

    // A window over the whole screen, in front of every other, whose one widget has the focus and
    // keeps the keys and presses it gets; active once shown. The window is the GUI's.
    class Recorder : public guiPlaceholder
    {
    public:
        Recorder() : guiPlaceholder(guiCoord(0, 0), guiCoord(1, 1, 1)) {}
        bool OnKey(const guiMsgKey& key) override
        {
            keys.push_back(key);
            return true;
        }
        bool OnMouseButton(int button, const gui::MouseData&) override
        {
            presses.push_back(button);
            return true;
        }
        std::vector<guiMsgKey> keys;
        std::vector<int> presses;
    };
    Recorder* AddRecorder()
    {
        auto* window = new guiWindow("recorder", guiCoord(0, 0), guiCoord(1, 1, 1), 9);
        auto* recorder = new Recorder();
        window->AddChild(recorder);
        window->AddToTabOrder(recorder);
        managers->gui.AddWindow(window);
        managers->gui.BringToFront(window);
        managers->gui.ShowWindow(window);
        // Without a renderer no host took the window: it stays the test's.
        if (!window->GetRenderObject())
            ownedRecorder_ = window;
        return recorder;
    }

    // Moves the splash on to the intro page.
    void FinishSplash()
    {
        while (app->Splash().GetStage() != 3)
            FrameAfter(3.5);
    }

    TempDir dir;
    ScopedCurrentDir cwd{dir.Path()};
    SteppingClock clock;
    FixedWindowHost graphicsWindow;
    std::unique_ptr<StaticManagers> managers;
    std::unique_ptr<LevelCallRecorder> levelRecorder;
    std::unique_ptr<Brickfall> app;
    FakeInputBackend* input = nullptr; // owned by the input manager

private:
    guiWindow* ownedRecorder_ = nullptr; // a recorder no host took
};

} // namespace bftest
