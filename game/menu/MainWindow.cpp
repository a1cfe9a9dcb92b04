/*
 * Runs the main menu frame, whose pages switch behind an animated garage door. ShowPage queues the
 * door's close and open moves, the new page's show and the old page's close, all under one action
 * name. While any of them is queued, further ShowPage calls are ignored and IsSwitchingPage
 * reports true. MenuChosen maps the menu buttons to a game mode and a page. ReturnTo brings the
 * menu and a page back after a failed start.
 */
#include "game/menu/MainWindow.h"

#include "game/base/GameEnvironment.h"
#include "game/menu/ScreenRegistry.h"
#include "gui/actions/guiAction.h"
#include "gui/actions/guiWindowAction.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiOptionGroup.h"
#include "world/base/IWorldJobsite.h"
#include "world/level/qwLevelMgr.h"

#include <memory>

namespace game {

// The page stands where the closed door stands (0.2568, 0.302), so the door covers it while it
// changes.
const guiCoord g_MainPagePosition{0.2568f, 0.302f, 1};
const guiCoord g_MainPageSize{0.752f, 0.6836f, 1};

namespace {

// Every action of a switch carries this name: while one is queued, a switch is running.
const char* const kSwitchAction = "garage";
const float kDoorOpen[2] = {0.2568f, -0.4f};
const float kDoorClosed[2] = {0.2568f, 0.302f};
// With kDoorRests the door timings are: the close move is given 0 and kDoorTravel, the open move
// 0.65 and kDoorTravel, and the page show and old page close kDoorTravel.
constexpr float kDoorTravel = 0.8f * 0.5f;
// The door stays down this long before it rises again.
constexpr float kDoorRests = 0.25f;

guiManager* Gui()
{
    return guiManager::GetInstance();
}

void Queue(std::shared_ptr<guiActionBase> action)
{
    action->SetName(kSwitchAction);
    Gui()->AddAction(std::move(action));
}

int GameMode()
{
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    // 0 when no level manager exists.
    return levels ? levels->GetGameMode() : 0;
}

void SetGameMode(int mode)
{
    if (qwLevelMgr* levels = qwLevelMgr::GetInstance())
        levels->SetGameMode(mode);
}

} // namespace

MainWindow::MainWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    guiButton* quit = nullptr;
    if (GetChild("quit button", quit))
        quit->SetClickHandler([](int) { Environment::Get().App().SetQuit(true); });
    if (GetChild("window checkboxes", m_MenuButtons)) {
        m_MenuButtons->SetAlwaysNotify(true);
        m_MenuButtons->AddEventHandler(3, [this](const guiWidgetEvent&) { return MenuChosen(); });
    }
    GetChild("garage door", m_Door);
}

MainWindow::~MainWindow() = default;

MainWindow* MainWindow::Find()
{
    guiManager* gui = Gui();
    // Null when there is no manager, no window of that name, or a window of another type.
    guiWindow* window = gui ? gui->FindWindow(kName) : nullptr;
    return dynamic_cast<MainWindow*>(window);
}

void MainWindow::ReturnTo(guiWindow* page)
{
    guiManager* gui = Gui();
    if (!gui)
        return;
    // Without a main menu only the page itself is shown.
    if (MainWindow* main = Find()) {
        gui->ShowWindow(main);
        main->SetPage(page);
    }
    gui->ShowWindow(page);
}

void MainWindow::OnShow()
{
    if (guiManager* gui = Gui())
        gui->BringToFront(this);
    // Without a door there is nothing to put behind the frame.
    if (m_Door)
        m_Door->SetLayer(GetLayer() - 2);
    if (!Environment::Get().App().IsInterfaceMusicMuted())
        Environment::Get().Sound().PlayMusic(kInterfaceMusic);
}

void MainWindow::ShowPage(guiWindow* page, bool force)
{
    guiManager* gui = Gui();
    // Ignored while a switch is queued.
    if (!page || !gui || gui->HasAction(kSwitchAction))
        return;
    if (page == m_CurrentPage && !force)
        return;
    page->SetSize(g_MainPageSize);
    page->SetPosition(g_MainPagePosition);
    gui->BringToFront(this);
    if (m_Door)
        m_Door->SetLayer(GetLayer() - 2);
    // A forced reshow of the current page makes it the previous page as well, so the check below
    // closes nothing.
    if (m_CurrentPage)
        m_PreviousPage = m_CurrentPage;
    m_CurrentPage = page;
    Environment::Get().Sound().PlayOnce("Sounds\\garage.wav");

    if (m_Door) {
        auto close = std::make_shared<guiAction>(m_Door);
        close->SetMove(kDoorOpen, kDoorClosed, 1, 0.0f, kDoorTravel);
        Queue(close);
        auto open = std::make_shared<guiAction>(m_Door);
        open->SetMove(kDoorClosed, kDoorOpen, 1, kDoorTravel + kDoorRests, kDoorTravel);
        Queue(open);
    }
    auto show = std::make_shared<guiWindowAction>(page);
    show->SetShow(kDoorTravel);
    Queue(show);
    if (m_PreviousPage && m_PreviousPage != page) {
        auto close = std::make_shared<guiWindowAction>(m_PreviousPage);
        close->SetClose(1, kDoorTravel);
        Queue(close);
    }
}

bool MainWindow::IsSwitchingPage()
{
    guiManager* gui = Gui();
    return gui && gui->HasAction(kSwitchAction);
}

bool MainWindow::MenuChosen()
{
    const std::string choice = m_MenuButtons->GetSelection();
    guiWindow* page = nullptr;
    bool force = false;
    if (choice == "training button") {
        // Force is set only when the mode changes to training, so the shared vehicle page is shown
        // again and OnShow switches it to its training form.
        force = GameMode() != IWorldJobsite::kTraining;
        SetGameMode(IWorldJobsite::kTraining);
        page = FindOrCreateScreen("Select Vehicle Window");
    } else if (choice == "free play button") {
        SetGameMode(IWorldJobsite::kFreePlay);
        page = FindOrCreateScreen("Select Jobsite Window");
    } else if (choice == "career button") {
        SetGameMode(IWorldJobsite::kCareer);
        page = FindOrCreateScreen("Choose Player Window");
    } else if (choice == "options button") {
        page = FindOrCreateScreen("Options Window");
    } else if (choice == "credits button") {
        // The credits are built at start-up or not at all.
        page = Gui() ? Gui()->FindWindow("Credits Window") : nullptr;
    } else {
        // Any other selection changes nothing.
        return true;
    }
    ShowPage(page, force);
    return true;
}

} // namespace game
