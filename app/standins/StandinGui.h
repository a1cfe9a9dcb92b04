#pragma once
// Stand-ins for the GUI toolkit and the game screens the application frame builds, until their
// own code lands: windows are records of their layout file, name and visibility; key and mouse
// messages are kept so tests can see what reached the GUI.

#include "services/base/qwSingleton.h"
#include "app/standins/StandinGraphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace standin {

struct guiMsgKey
{
    guiMsgKey(int code, bool special, bool shift, bool alt, bool ctrl)
        : code(code), special(special), shift(shift), alt(alt), ctrl(ctrl)
    {
    }
    int code;
    bool special;
    bool shift;
    bool alt;
    bool ctrl;
};

namespace gui {
struct MouseData
{
    void Reset()
    {
        moved = false;
        for (bool& c : changed)
            c = false;
        dx = dy = wheel = 0.0f;
    }
    void AddMotion(float x, float y, float w)
    {
        dx += x;
        dy += y;
        wheel += w;
        moved = true;
    }
    void SetButton(int index, bool state)
    {
        if (index < 0 || index > 2)
            return;
        buttons[index] = state;
        changed[index] = true;
    }
    float dx = 0.0f;
    float dy = 0.0f;
    float wheel = 0.0f;
    bool moved = false;
    bool buttons[3] = {false, false, false};
    bool changed[3] = {false, false, false};
};
} // namespace gui

struct guiMsgMouse
{
    gui::MouseData data;
};

// A position or size in relative units of the parent.
struct guiPoint
{
    float x;
    float y;
    bool relativeX;
    bool relativeY;
};

class guiWindow
{
public:
    explicit guiWindow(const std::string& layoutFile, const std::string& name = "");
    virtual ~guiWindow() = default;
    qw3DObject* GetRenderObject() { return &renderObject_; }

    std::string layout;
    std::string name;
    bool visible = true;
    bool listed = false;

private:
    qw3DObject renderObject_;
};

class MainWindow : public guiWindow
{
public:
    MainWindow() : guiWindow("common\\main.qwb", "Main Window") {}
    void SetPage(guiWindow* window) { page = window; }
    guiWindow* page = nullptr; // owned by the GUI manager
};

// The debug console.
class DebugWindow : public guiWindow
{
public:
    DebugWindow() : guiWindow("common\\debug.qwb", "Debug Window") {}
    void Print(const std::string& text, float r, float g, float b, float a);
    void ClearAndPrint(const std::string& text);
    void Clear() { lines.clear(); }
    // Hidden -> 250 x 125 -> 500 x 125 -> hidden.
    void CycleSize() { size = (size + 1) % 3; }

    struct Line
    {
        std::string text;
        float r, g, b, a;
    };
    std::vector<Line> lines;
    int size = 0;
};

// The screens built once at start-up and reopened later.
#define STANDIN_SCREEN(Class, file)                                                                                    \
    class Class : public guiWindow                                                                                     \
    {                                                                                                                  \
    public:                                                                                                            \
        Class() : guiWindow(file, #Class) {}                                                                           \
    };
STANDIN_SCREEN(OptionsWindow, "common\\options.qwb")
STANDIN_SCREEN(SelectVehicleWindow, "common\\select_vehicle.qwb")
STANDIN_SCREEN(ChoosePlayerWindow, "career\\choose_player.qwb")
STANDIN_SCREEN(ContractWindow, "career\\contract.qwb")
STANDIN_SCREEN(SelectJobsiteWindow, "freeplay\\jobsite.qwb")
STANDIN_SCREEN(CreditsWindow, "common\\credits.qwb")
#undef STANDIN_SCREEN

class guiManager : public ::qwSingleton<guiManager>
{
public:
    using FrameFunction = std::function<bool()>;

    guiManager();
    ~guiManager();
    void Initialize();
    void SetModalFrame(FrameFunction frame) { modalFrame = std::move(frame); }
    void SetCursorVisible(bool visible) { cursorVisible = visible; }
    // The GUI's click sounds play only while this is on.
    void SetSoundOn(bool on) { soundOn = on; }
    void UpdateScreenBounds();
    void SetCursorPos(int x, int y)
    {
        cursorX = x;
        cursorY = y;
    }
    void CreateMessageBox(const std::string& layoutFile);
    // The GUI manager owns every window added.
    void AddWindow(guiWindow* window, bool listed);
    void CloseWindow(guiWindow* window, int result);
    guiWindow* FindWindow(const std::string& name);
    void ShowWindowByName(const std::string& name);
    void BringToFront(guiWindow* window);
    void Update(float dt);
    void OnKey(const guiMsgKey& message);
    bool OnMouse(const guiMsgMouse& message);
    void Shutdown();

    FrameFunction modalFrame;
    bool cursorVisible = true;
    bool soundOn = true;
    int cursorX = 0;
    int cursorY = 0;
    std::vector<std::unique_ptr<guiWindow>> windows;
    std::vector<guiMsgKey> keys;
    std::vector<guiMsgMouse> mice;
    guiWindow* front = nullptr;
};

} // namespace standin
