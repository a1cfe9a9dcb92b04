#pragma once
// The difficulty beside one player on the player page: a drop-down of "Easy", "Medium" and "Hard"
// loaded from its own small layout. A choice changes the player's difficulty and start money at
// once; the players file is written later (after a job, at shut-down).

#include "gui/core/guiWidget.h"

#include <string>

class guiDropDown;

namespace game {

class DifficultyDropDown : public guiWidget
{
public:
    static constexpr const char* kLayout = "career\\difficulty_drop.qwb";
    static constexpr int kWidth = 110;
    static constexpr int kHeight = 24;

    explicit DifficultyDropDown(int playerId);
    ~DifficultyDropDown() override;

    bool Select(const std::string& text);
    int GetPlayerId() const { return m_PlayerId; }
    guiDropDown* GetDropDown() const { return m_DropDown; }

    // "Easy" 0, "Hard" 2, anything else 1; and the item of a difficulty (empty for another value).
    static int DifficultyOf(const std::string& text);
    static std::string TextOf(int difficulty);

private:
    int m_PlayerId = 0;
    guiDropDown* m_DropDown = nullptr; // in the child tree
};

} // namespace game
