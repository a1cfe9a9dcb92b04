#pragma once
// Stand-ins for the game screens the application frame builds, until their own code lands: real
// GUI windows that load their layout files (missing until the game's layouts ship) and keep the
// few members the frame calls.

#include "gui/windows/guiWindow.h"

#include <string>
#include <vector>

namespace standin {

// A window from its layout file, found by the given lookup name.
class ScreenWindow : public ::guiWindow
{
public:
    ScreenWindow(const std::string& layoutFile, const std::string& name);
    const std::string& GetLayoutFile() const { return layout_; }

private:
    std::string layout_;
};

class MainWindow : public ScreenWindow
{
public:
    MainWindow() : ScreenWindow("common\\main.qwb", "Main Window") {}
    void SetPage(::guiWindow* window) { page = window; }
    ::guiWindow* page = nullptr; // owned by its host
};

// The debug console.
class DebugWindow : public ScreenWindow
{
public:
    DebugWindow() : ScreenWindow("common\\debug.qwb", "Debug Window") {}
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
    class Class : public ScreenWindow                                                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        Class() : ScreenWindow(file, #Class) {}                                                                        \
    };
STANDIN_SCREEN(OptionsWindow, "common\\options.qwb")
STANDIN_SCREEN(SelectVehicleWindow, "common\\select_vehicle.qwb")
STANDIN_SCREEN(ChoosePlayerWindow, "career\\choose_player.qwb")
STANDIN_SCREEN(ContractWindow, "career\\contract.qwb")
STANDIN_SCREEN(SelectJobsiteWindow, "freeplay\\jobsite.qwb")
STANDIN_SCREEN(CreditsWindow, "common\\credits.qwb")
#undef STANDIN_SCREEN

} // namespace standin
