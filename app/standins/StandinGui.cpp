#include "app/standins/StandinGui.h"

namespace standin {

// The layout gives the window its Name; the lookup name the frame finds it by wins.
ScreenWindow::ScreenWindow(const std::string& layoutFile, const std::string& name)
    : ::guiWindow(layoutFile), layout_(layoutFile)
{
    SetName(name);
}

void DebugWindow::Print(const std::string& text, float r, float g, float b, float a)
{
    lines.push_back({text, r, g, b, a});
}

void DebugWindow::ClearAndPrint(const std::string& text)
{
    lines.clear();
    lines.push_back({text, 1, 1, 1, 1});
}

} // namespace standin
