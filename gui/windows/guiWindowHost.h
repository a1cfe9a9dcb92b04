#pragma once
// The scene object that puts one GUI window on the screen: the renderer's update runs the window's
// update pass through it, its draw draws the window, and its device hooks run the window tree's
// device passes. The host owns its window and deletes it when it dies, whatever the window's count.

#include "render/scene/qw3DObject.h"

#include <string>

class guiWindow;

class guiWindowHost : public qw3DObject
{
public:
    // Hosts an existing window (null hosts nothing).
    explicit guiWindowHost(guiWindow* window);
    // Hosts a new top-left aligned window of that name, position and size (relative to the screen
    // when relative is set) with its device objects created.
    guiWindowHost(const std::string& name, float x, float y, float width, float height, bool relative);
    ~guiWindowHost() override;

    // The window's update pass with {window, frame time}; false without a window.
    bool Update(qwUpdateContext& ctx) override;
    // The world's transparent pass first, so it lies under the GUI; then the window with an
    // identity world transform. False without a window.
    bool Render(qwRenderContext& ctx) override;
    void OnCreate() override;
    void OnInvalidate() override;
    void OnRestore() override;

    guiWindow* GetWindow() const { return m_Window; }

private:
    guiWindow* m_Window = nullptr; // owned
};
