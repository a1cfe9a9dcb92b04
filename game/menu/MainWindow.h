#pragma once
// The main menu: one frame window with the menu buttons and a page area, and the page windows that
// show through it. A change of page is covered by the garage door, a group of the frame that slides
// down over the page area; the pages are exchanged behind it and it slides up again.

#include "gui/core/guiCoord.h"
#include "gui/windows/guiWindow.h"

#include <string>

class guiGroup;
class guiOptionGroup;

namespace game {

// Where every page of the menu sits, relative to the screen (pages have no owner).
extern const guiCoord g_MainPagePosition;
extern const guiCoord g_MainPageSize;

class MainWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Main Window";
    static constexpr const char* kLayout = "common\\main.qwb";

    explicit MainWindow(const std::string& layoutFile = kLayout);
    ~MainWindow() override;

    // To the front, the door just behind the frame, and the menu music unless it is muted.
    void OnShow() override;
    // Covers the page area with the door, shows the page behind it and closes the previous one.
    // Nothing for no page, during a running switch, or for the current page unless forced.
    void ShowPage(guiWindow* page, bool force = false);
    // The current page without a switch and without showing it.
    void SetPage(guiWindow* page) { m_CurrentPage = page; }

    guiWindow* GetPage() const { return m_CurrentPage; }
    guiGroup* GetDoor() const { return m_Door; }

    // "Main Window" when it is listed.
    static MainWindow* Find();
    // Whether a page change (the garage door's run) is under way: menu choices made meanwhile are
    // not taken.
    static bool IsSwitchingPage();
    // The menus shown again with the page as their current one, without a door switch: where a job
    // start that failed leaves the player.
    static void ReturnTo(guiWindow* page);

private:
    // The menu buttons' choice.
    bool MenuChosen();

    guiOptionGroup* m_MenuButtons = nullptr;
    guiGroup* m_Door = nullptr;
    guiWindow* m_CurrentPage = nullptr;  // listed, owned by its host
    guiWindow* m_PreviousPage = nullptr; // listed, owned by its host
};

} // namespace game
