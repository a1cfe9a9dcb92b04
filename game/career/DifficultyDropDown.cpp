/*
 * A widget of fixed size that loads a small layout as its child and picks the "difficulty"
 * drop-down out of it. That drop-down gets a change handler and the three items. If the layout or
 * the drop-down is missing, the widget stays empty and Select returns false.
 */
#include "game/career/DifficultyDropDown.h"

#include "game/players/User.h"
#include "game/players/UserManager.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiDropDown.h"

namespace game {
namespace {

const char* const kItems[] = {"Easy", "Medium", "Hard"};

} // namespace

DifficultyDropDown::DifficultyDropDown(int playerId) : m_PlayerId(playerId)
{
    SetSize(guiCoord(static_cast<float>(kWidth), static_cast<float>(kHeight)));
    SetPosition(guiCoord(0.0f, 0.0f));
    guiManager* gui = guiManager::GetInstance();
    guiGlyph* tree = gui ? gui->LoadLayout(kLayout) : nullptr;
    if (!tree)
        return;
    AddChild(tree);
    m_DropDown = static_cast<guiDropDown*>(gui::DynamicCast(tree->FindByName("difficulty"), guiDropDown::TypeRecord()));
    if (!m_DropDown)
        return;
    // The handler maps the item's text through DifficultyOf, so any text other than the three
    // items sets medium, and it stores the difficulty under the id given at construction.
    m_DropDown->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [this](const guiWidgetEvent& event) {
        if (UserManager* users = UserManager::GetInstance())
            users->SetDifficulty(m_PlayerId, DifficultyOf(event.text));
        return true;
    });
    for (const char* item : kItems)
        m_DropDown->AddItem(item);
}

DifficultyDropDown::~DifficultyDropDown() = default;

bool DifficultyDropDown::Select(const std::string& text)
{
    return m_DropDown && m_DropDown->Select(text);
}

int DifficultyDropDown::DifficultyOf(const std::string& text)
{
    if (text == "Easy")
        return User::kEasy;
    if (text == "Hard")
        return User::kHard;
    return User::kMedium;
}

// kItems is in difficulty order, so a difficulty from kEasy to kHard is used directly as the
// index. Any other value gives an empty string.
std::string DifficultyDropDown::TextOf(int difficulty)
{
    return difficulty >= User::kEasy && difficulty <= User::kHard ? kItems[difficulty] : std::string();
}

} // namespace game
