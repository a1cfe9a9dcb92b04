/*
 * Sends text to the debug window that Create makes and hands to the GUI manager, and measures
 * frame rates. Each print first checks window_, so a call before Create does nothing. The main and
 * modal loops count into separate FrameRate records, but both set the one fps_ that the readout
 * shows.
 */
#include "app/AppConsole.h"

#include "app/Services.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwDiagnostics.h"

#include <sstream>

void AppConsole::Create(guiManager& gui)
{
    window_ = new DebugWindow();
    gui.AddWindow(window_, true);
    // While open, the console stays over every window, the in-game display's panels too.
    gui.SetTopmostWindow(window_);
    if (qw3DObject* host = window_->GetRenderObject())
        host->SetSortKey(75);
}

void AppConsole::Clear()
{
    if (window_)
        window_->Clear();
}

void AppConsole::PrintLine(const std::string& text)
{
    if (window_)
        window_->ClearAndPrint(text);
}

bool AppConsole::PrintScriptOutput(const std::string& text, bool consoleOn)
{
    if (consoleOn && window_)
        window_->Print(text, 1.0f, 1.0f, 1.0f, 1.0f);
    return true;
}

bool AppConsole::PrintScriptError(const std::string& text, bool consoleOn)
{
    qw::DebugOutput(text);
    if (consoleOn && window_)
        window_->Print(text, 1.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

void AppConsole::CycleSize()
{
    if (!window_)
        return;
    window_->CycleSize();
    With<guiManager>([this](guiManager& gui) { gui.BringToFront(window_); });
}

void AppConsole::CountMainFrame(float dt)
{
    Count(mainRate_, dt);
    // Frames is zero only just after Count reset the record, so the readout is redrawn about once
    // a second.
    if (mainRate_.frames == 0 && showFps_ && window_) {
        Clear();
        std::ostringstream text;
        text << fps_ << "\n" << qwGraphicsManager::GetTrianglesDrawn() << "\n";
        window_->Print(text.str(), 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void AppConsole::Count(FrameRate& rate, float dt)
{
    rate.seconds += dt;
    rate.frames += 1;
    if (rate.seconds > 1.0f) {
        // At a steady dt of 0.016, the 63rd frame brings seconds to 1.008, which gives about 62.5.
        fps_ = static_cast<float>(rate.frames) / rate.seconds;
        rate = FrameRate{};
    }
}
