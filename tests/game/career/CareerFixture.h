#pragma once
// The career pages on the menus' running GUI (null renderer, 800 x 600): the career layouts written
// next to the menus' into the temporary "UI" folder, the real players, the main menu's frame shown,
// and a modal frame that runs scripted steps, one after each GUI update and frame, so the popup and
// the message box are answered with the mouse as a player would.

#include "game/career/CareerScreens.h"
#include "game/menu/MainWindow.h"
#include "game/players/UserManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/windows/guiMessageBox.h"
#include "tests/game/menu/MenuFixture.h"
#include "tests/game/scripting/ScriptFixture.h"
#include "tools/content/ContentCareer.h"
#include "game/missions/MissionManager.h"

#include <deque>
#include <functional>
#include <memory>

using game::MissionManager;
using game::User;
using game::UserManager;

namespace careertest {

class CareerTest : public menutest::MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(content::WriteCareerLayouts(dir.Str() + "/UI"));
        users = std::make_unique<UserManager>();
        game::RegisterCareerScreens();
        ASSERT_TRUE(main = dynamic_cast<game::MainWindow*>(
                        game::FindOrCreateScreen(game::MainWindow::kName, [] { return new game::MainWindow(); })));
        Gui().ShowWindow(main);
        Gui().SetModalFrame([this] { return ModalFrame(); });
    }
    void TearDown() override
    {
        Gui().SetModalFrame(nullptr);
        users.reset();
        MenuTest::TearDown();
    }

    User* AddUser(int id, const std::string& name, int difficulty = User::kMedium)
    {
        auto user = std::make_shared<User>(id, name);
        user->SetDifficulty(difficulty);
        users->AddUser(user);
        return user.get();
    }

    // One frame of a modal run: the update and frame, then the next step.
    bool ModalFrame()
    {
        if (++modalFrames > 500)
            return false;
        guiWindow* running = Gui().GetModalWindow();
        input.Frame(0.01f);
        // The frame closed the window: its run ends without a step.
        if (Gui().GetModalWindow() != running)
            return true;
        if (steps.empty())
            return false;
        std::function<void()> step = std::move(steps.front());
        steps.pop_front();
        step();
        return true;
    }
    // A press and release at the centre of the widget, for the next update.
    void InjectClick(const guiWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        const gui::Rect rect = widget->GetHitRect();
        const gui::Point at = Gui().GetCursorPos();
        guiMsgMouse move, down, up;
        move.data.AddMotion(static_cast<float>((rect.left + rect.right) / 2 - at.x),
                            static_cast<float>((rect.top + rect.bottom) / 2 - at.y), 0.0f);
        down.data.SetButton(0, true);
        up.data.SetButton(0, false);
        Gui().OnMouse(move);
        Gui().OnMouse(down);
        Gui().OnMouse(up);
    }
    // A click on a visible page's named button, as a whole input sequence.
    void ClickButton(guiWindow* window, const char* name)
    {
        guiButton* button = nullptr;
        ASSERT_TRUE(window->GetChild(name, button)) << name;
        input.Frame();
        const gui::Rect rect = button->GetHitRect();
        input.Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    // The message box is up: what it says, then OK.
    void AnswerMessage()
    {
        steps.emplace_back([this] {
            auto* box = dynamic_cast<guiMessageBox*>(Gui().GetModalWindow());
            ASSERT_NE(box, nullptr) << (Gui().GetModalWindow() ? Gui().GetModalWindow()->GetName() : "none");
            messages.push_back(box->GetCaptionBox()->GetText() + ": " + box->GetTextBox()->GetDisplay());
            InjectClick(box->GetButton(guiMessageBox::kOk));
        });
    }

    static bool Enabled(const guiButton* button) { return button && button->GetState() != guiButton::kDisabled; }

    std::unique_ptr<UserManager> users;
    game::MainWindow* main = nullptr;
    std::deque<std::function<void()>> steps;
    std::vector<std::string> messages;
    int modalFrames = 0;
};

// The same with the mission manager and the game's scripts running in the temporary folder.
class ScriptedCareerTest : public CareerTest
{
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        cwd = std::make_unique<bftest::ScopedCurrentDir>(dir.Path());
        missions = std::make_unique<MissionManager>();
        scripts = std::make_unique<bftest::ScriptSession>();
        ASSERT_TRUE(scripts->StartLikeTheGame(dir)) << scripts->AllErrors();
    }
    void TearDown() override
    {
        scripts.reset();
        missions.reset();
        cwd.reset();
        CareerTest::TearDown();
    }
    // Missions with these places in the career (id = place), named "Job N", paying 1000 x N, whose
    // build function makes nothing.
    void Offer(const std::vector<int>& numbers)
    {
        std::string list;
        for (int n : numbers)
            list += std::to_string(n) + ",";
        ASSERT_TRUE(scripts->Run("import Missions\n"
                                 "for n in [" +
                                 list +
                                 "]:\n"
                                 "    d = plus.MissionDetail()\n"
                                 "    d.id = n\n"
                                 "    d.missionNumber = n\n"
                                 "    d.name = 'Job %d' % n\n"
                                 "    d.pay = 1000 * n\n"
                                 "    Missions.register(d, lambda: None)\n"))
            << scripts->AllErrors();
    }

    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    std::unique_ptr<MissionManager> missions;
    std::unique_ptr<bftest::ScriptSession> scripts;
};

} // namespace careertest
