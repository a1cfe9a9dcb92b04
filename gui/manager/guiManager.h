#pragma once
// The GUI's one manager. The application builds it first of its static managers, long before the
// renderer exists, so its constructor touches nothing. It owns the loading of layout files, lists
// the top-level windows and puts each into the renderer through a window host, and keeps the
// active (keyboard) window and the window under the pointer.

#include "gui/core/guiCoord.h"
#include "services/base/qwSingleton.h"

#include <cstdint>
#include <string>
#include <vector>

class guiGlyph;
class guiWindow;

class guiManager : public qwSingleton<guiManager>
{
public:
    guiManager() = default;

    // The root of the file's tree with a reference count of 0, or null when the file cannot be
    // read at all. After a failure inside the file it is the partial tree and ok (when given) is
    // false.
    guiGlyph* LoadLayout(const std::string& path, bool* ok = nullptr);

    // Gives the window the next Layer, lists it and hands it to the renderer in a new host, which
    // creates its device objects. The host owns the window from then on; without a renderer the
    // window is listed only and stays its caller's.
    void AddWindow(guiWindow* window);
    const std::vector<guiWindow*>& GetWindows() const { return m_Windows; }
    // A dying window leaves the list and the active and hover slots.
    void ForgetWindow(guiWindow* window);

    guiWindow* GetActiveWindow() const { return m_ActiveWindow; }
    guiWindow* GetHoverWindow() const { return m_HoverWindow; }
    // The old window loses the focus, then the new one gains it; nothing when unchanged.
    void SetActiveWindow(guiWindow* window);
    // The old window's leave, then the new one's enter; nothing when unchanged.
    void SetHoverWindow(guiWindow* window);

    gui::Point GetCursorPos() const { return m_CursorPos; }
    void SetCursorPos(std::int32_t x, std::int32_t y) { m_CursorPos = {x, y}; }

    // The layer counter starts again (tests that build several managers).
    static void ResetLayerCounter() { s_LayerCounter = 0; }

private:
    std::vector<guiWindow*> m_Windows; // not counted: their hosts own them
    guiWindow* m_ActiveWindow = nullptr;
    guiWindow* m_HoverWindow = nullptr;
    gui::Point m_CursorPos;
    static inline std::int32_t s_LayerCounter = 0;
};
