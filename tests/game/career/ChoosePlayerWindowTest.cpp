// The player page on its shipped layout: the lists filled from the players, scrolling, new and
// deleted players through the modal prompt answered with the mouse, the difficulty drop-downs and
// Continue into the career status.

#include "game/career/ChoosePlayerWindow.h"
#include "game/career/DifficultyDropDown.h"
#include "game/career/PlayerPopup.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"
#include "tests/game/career/CareerFixture.h"
#include "tests/support/heap/HeapCounter.h"

#include <iostream>

using game::User;

namespace careertest {
namespace {

// Fixture for the player page. SetUp registers a fixture page under the career status name, so
// Continue lands on a page that counts its shows.
class PlayerPage : public CareerTest
{
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        game::RegisterScreen(game::kCareerStatusName,
                             [] { return new menutest::FixturePage(game::kCareerStatusName); });
    }
    // The page built now, from the players there are, and shown.
    game::ChoosePlayerWindow* Open()
    {
        // Returns null before touching any child if the screen could not be made. Otherwise it
        // caches the buttons, list and grid that the helpers and tests read, then shows the page
        // and runs one frame.
        page = static_cast<game::ChoosePlayerWindow*>(game::FindOrCreateScreen(game::ChoosePlayerWindow::kName));
        if (!page)
            return nullptr;
        page->GetChild("delete player button", deleteButton);
        page->GetChild("continue button", continueButton);
        list = page->GetPlayerList();
        grid = page->GetDifficultyGrid();
        Gui().ShowWindow(page);
        input.Frame();
        return page;
    }
    game::PlayerPopup* Popup() { return dynamic_cast<game::PlayerPopup*>(Gui().FindWindow(game::PlayerPopup::kName)); }
    // The prompt is up: what it asks and whether the name is editable, then the name typed and a
    // button clicked.
    void AnswerPopup(const std::string& name, const char* button)
    {
        // Queues a step that runs while the prompt is modal. The step records the caption, then "
        // edit " or " ", then the current name, as in "New Player Name: edit ". It types the name
        // only into an editable box and clicks the named button. Tests check that steps is empty
        // to know that every queued answer was used.
        steps.emplace_back([this, name, button] {
            game::PlayerPopup* popup = Popup();
            ASSERT_NE(popup, nullptr);
            ASSERT_EQ(Gui().GetModalWindow(), popup);
            prompts.push_back(popup->GetCaptionBox()->GetText() + (popup->GetNameBox()->IsEditable() ? " edit " : " ") +
                              popup->GetNameBox()->GetText());
            if (popup->GetNameBox()->IsEditable())
                popup->GetNameBox()->SetText(name);
            guiButton* b = nullptr;
            ASSERT_TRUE(popup->GetChild(button, b));
            InjectClick(b);
        });
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        // The ids follow GetUsers' iteration order, which the tests expect to be ascending.
        for (const auto& [id, user] : users->GetUsers())
            ids.push_back(id);
        return ids;
    }
    float ListY() const { return list->GetPosition().y; }
    float GridY() const { return grid->GetPosition().y; }
    game::DifficultyDropDown* Drop(int row) const
    {
        // The cell in column 0 of the row, or null when that row carries no drop-down.
        return dynamic_cast<game::DifficultyDropDown*>(grid->GetCell(row, 0));
    }
    void AddPlayers(int n)
    {
        // Ids run from 0 to n-1 and are named "Player i", with the default difficulty.
        for (int i = 0; i < n; ++i)
            AddUser(i, "Player " + std::to_string(i));
    }

    game::ChoosePlayerWindow* page = nullptr;
    guiButton* deleteButton = nullptr;
    guiButton* continueButton = nullptr;
    guiListBox* list = nullptr;
    guiGrid* grid = nullptr;
    std::vector<std::string> prompts;
};

// A typed letter the fonts cannot draw (the input's substitute character) is refused with a line
// under the name; the next prompt starts without it.
TEST_F(PlayerPage, ALetterTheFontsCannotDrawIsRefusedWithALineUnderTheName)
{
    auto* popup = new game::PlayerPopup();
    Gui().AddWindow(popup, true);
    popup->SetName("Zoe");
    guiTextBox* message = nullptr;
    ASSERT_TRUE(popup->GetChild("name message", message));
    EXPECT_EQ(message->GetText(), "");
    constexpr int kSubstitute = 26;
    // The key counts as handled, yet the name stays "Zoe" and the message appears. Setting a name
    // afterwards clears the message.
    EXPECT_TRUE(popup->GetNameBox()->OnKey(guiMsgKey(kSubstitute, false, false, false, false)));
    EXPECT_EQ(popup->GetNameBox()->GetText(), "Zoe");
    EXPECT_EQ(message->GetText(), "That letter cannot be typed.");
    popup->SetName("");
    EXPECT_EQ(message->GetText(), "");
}

TEST_F(PlayerPage, ThousandsOfPlayersAreAllListedForAFewKilobytesEach)
{
    constexpr int kPlayers = 40000;
    for (int id = 0; id < kPlayers; ++id)
        AddUser(id, "P" + std::to_string(id), id % 3);
    // Every block the page takes from the heap while it opens and still holds after.
    bftest::HeapCounter::Start();
    const bool opened = Open();
    bftest::HeapCounter::Stop();
    ASSERT_TRUE(opened);
    // Heap bytes still held after opening, divided by the player count. Staying under 4096 bounds
    // the page at about 164 MB for 40000 players.
    const long long perPlayer = bftest::HeapCounter::LiveBytes() / kPlayers;
    std::cout << "[ memory ] the player page holds " << perPlayer << " bytes a player\n";
    EXPECT_GT(perPlayer, 0);
    EXPECT_LT(perPlayer, 4096);

    ASSERT_EQ(list->GetItemCount(), kPlayers);
    ASSERT_EQ(grid->GetRowCount(), static_cast<std::uint32_t>(kPlayers));
    // Only the rows in view carry a drop-down; scrolled to the end, the last ones do.
    auto dropsMade = [&] {
        // Walks every row and counts those that have a drop-down.
        int n = 0;
        for (int row = 0; row < kPlayers; ++row)
            n += Drop(row) != nullptr;
        return n;
    };
    EXPECT_LE(dropsMade(), game::ChoosePlayerWindow::kVisibleRows + 1);
    ASSERT_NE(Drop(0), nullptr);
    // Row 1 is id 1, and 1 % 3 = 1 is medium.
    EXPECT_EQ(Drop(1)->GetDropDown()->GetText(), "Medium");
    // Scrolling to the end drops the drop-down of row 0 and creates the last ones.
    page->ScrollLists(1.0f);
    EXPECT_EQ(Drop(0), nullptr);
    ASSERT_NE(Drop(kPlayers - 1), nullptr);
    EXPECT_EQ(Drop(kPlayers - 1)->GetPlayerId(), kPlayers - 1);
    EXPECT_EQ(Drop(kPlayers - 1)->GetDropDown()->GetText(), "Easy"); // 39999 % 3
    EXPECT_EQ(list->GetItemText(kPlayers - 1, 0), "P39999");
    EXPECT_LE(dropsMade(), game::ChoosePlayerWindow::kVisibleRows + 1);
    // A choice made meanwhile (a drop-down sets the player's difficulty) shows when the row comes
    // back into view.
    users->SetDifficulty(kPlayers - 1, User::kHard);
    page->ScrollLists(0.0f);
    page->ScrollLists(1.0f);
    EXPECT_EQ(Drop(kPlayers - 1)->GetDropDown()->GetText(), "Hard");
}

TEST_F(PlayerPage, TheListsShowThePlayersInIdOrderWithTheirDifficulties)
{
    // The players are added out of order. The lists still show ids 1, 2 and 4, in that order, and
    // the name with markup characters appears as typed.
    AddUser(4, "Dana", User::kHard);
    AddUser(1, "Ann", User::kEasy);
    AddUser(2, "Bo <&\"'>", User::kMedium);
    ASSERT_TRUE(Open());
    ASSERT_EQ(list->GetItemCount(), 3);
    ASSERT_EQ(grid->GetRowCount(), 3u);
    const char* names[] = {"Ann", "Bo <&\"'>", "Dana"};
    const char* difficulties[] = {"Easy", "Medium", "Hard"};
    const int ids[] = {1, 2, 4};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->GetItemText(row, 0), names[row]);
        ASSERT_NE(Drop(row), nullptr);
        EXPECT_EQ(Drop(row)->GetPlayerId(), ids[row]);
        EXPECT_EQ(Drop(row)->GetDropDown()->GetText(), difficulties[row]);
    }
    // Both buttons open, the slider hidden, each list's column as wide as the list.
    EXPECT_TRUE(Enabled(deleteButton));
    EXPECT_TRUE(Enabled(continueButton));
    EXPECT_FALSE(page->GetSlider()->IsVisible());
    // Column widths of 300 and 120 come from the shipped layout.
    EXPECT_EQ(list->GetColumns()[0].Width, 300);
    EXPECT_EQ(grid->GetColumns()[0].Width, 120);
}

TEST_F(PlayerPage, WithoutPlayersTheButtonsStayDisabled)
{
    // With no players, neither Delete nor Continue has a row to act on.
    ASSERT_TRUE(Open());
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_FALSE(Enabled(deleteButton));
    EXPECT_FALSE(Enabled(continueButton));
}

TEST_F(PlayerPage, SixPlayersScrollBothListsFiveDoNot)
{
    AddPlayers(6);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(page->GetSlider()->IsVisible());
    // With six players, a scroll fraction f moves both lists to -25 × f: 1.0 gives -25 and 0.5
    // gives -12.5.
    page->ScrollLists(1.0f);
    EXPECT_EQ(ListY(), -25.0f);
    EXPECT_EQ(GridY(), -25.0f);
    page->ScrollLists(0.5f);
    EXPECT_EQ(ListY(), -12.5f);
    EXPECT_EQ(GridY(), -12.5f);
    page->ScrollLists(0.0f);
    EXPECT_EQ(ListY(), 0.0f);
    // The lists keep their x.
    EXPECT_EQ(list->GetPosition().x, 0.0f);

    users->RemoveUser(5);
    // After refilling with five players the slider hides, and any scroll leaves both lists at 0.
    page->FillLists();
    EXPECT_FALSE(page->GetSlider()->IsVisible());
    page->ScrollLists(1.0f);
    EXPECT_EQ(ListY(), 0.0f);
    EXPECT_EQ(GridY(), 0.0f);
}

TEST_F(PlayerPage, ANewPlayerTakesTheSmallestFreeIdMediumAndIsSelected)
{
    // Ids 0, 1 and 3 are taken, so the new player gets 2.
    AddUser(0, "A");
    AddUser(1, "B");
    AddUser(3, "D");
    ASSERT_TRUE(Open());
    // Event 1 of the new row must open the buttons again.
    page->DisablePlayerButtons();
    AnswerPopup("Tester", "ok button");
    ClickButton(page, "new player button");
    EXPECT_EQ(prompts, (std::vector<std::string>{"New Player Name: edit "}));
    EXPECT_TRUE(steps.empty());

    // The new player has id 2 but its row index is 3.
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3}));
    const User* user = users->GetUser(2);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetName(), "Tester");
    EXPECT_EQ(user->GetDifficulty(), User::kMedium);
    EXPECT_EQ(user->GetMoney(), 1000);
    // Appended as the last row (the lists are in id order only when filled).
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetSelectedIndex(), 3);
    EXPECT_EQ(list->GetSelectedText(), "Tester");
    EXPECT_EQ(std::any_cast<int>(list->GetSelectedData()), 2);
    ASSERT_NE(Drop(3), nullptr);
    EXPECT_EQ(Drop(3)->GetPlayerId(), 2);
    EXPECT_EQ(Drop(3)->GetDropDown()->GetText(), "Medium");
    EXPECT_TRUE(Enabled(deleteButton));
    EXPECT_TRUE(Enabled(continueButton));
    // The prompt was centred on the page (601 x 410 pixels at (205, 181)).
    EXPECT_EQ(Popup()->GetAnchorPos(), guiCoord(205.0f + 300.5f, 181.0f + 205.0f));
    EXPECT_FALSE(Popup()->IsVisible());
}

TEST_F(PlayerPage, AnEmptyNameIsRefusedAndPromptedAgainCancelCreatesNothing)
{
    AddPlayers(6);
    ASSERT_TRUE(Open());
    // The answers are queued in order: an empty name, the message box that refuses it, then Cancel
    // on the second prompt.
    AnswerPopup("", "ok button");
    AnswerMessage();
    AnswerPopup("Never", "cancel button");
    ClickButton(page, "new player button");
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(prompts, (std::vector<std::string>{"New Player Name: edit ", "New Player Name: edit "}));
    ASSERT_EQ(messages.size(), 1u);
    // The message carries the game's title prefix as well as the reason.
    EXPECT_NE(messages[0].find("Brickfall: "), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("You must enter a name to create a new player."), std::string::npos) << messages[0];
    EXPECT_EQ(users->GetUsers().size(), 6u);
    EXPECT_EQ(list->GetItemCount(), 6);
    // Still scrolled to the end.
    EXPECT_EQ(ListY(), -25.0f);
}

TEST_F(PlayerPage, ASixthPlayerShowsTheSliderAndDeletingItHidesItAgain)
{
    AddPlayers(5);
    ASSERT_TRUE(Open());
    EXPECT_FALSE(page->GetSlider()->IsVisible());
    // The sixth player, with id 5, brings up the slider and scrolls both lists to the end.
    AnswerPopup("Six", "ok button");
    ClickButton(page, "new player button");
    EXPECT_TRUE(page->GetSlider()->IsVisible());
    EXPECT_EQ(ListY(), -25.0f);
    EXPECT_EQ(GridY(), -25.0f);

    // The new row is selected: delete it (the prompt shows the name, not editable).
    AnswerPopup("", "ok button");
    page->DeletePlayer();
    EXPECT_EQ(prompts.back(), "Delete this player? Six");
    EXPECT_EQ(users->GetUsers().size(), 5u);
    EXPECT_EQ(users->GetUser(5), nullptr);
    EXPECT_FALSE(page->GetSlider()->IsVisible());
    EXPECT_EQ(ListY(), 0.0f);
    EXPECT_EQ(GridY(), 0.0f);
    // The deletion prompt kept the place of the last new-player prompt.
    EXPECT_EQ(Popup()->GetAnchorPos(), guiCoord(505.5f, 386.0f));
}

TEST_F(PlayerPage, DeletingTheOnlyPlayerEmptiesBothListsAndDisablesTheButtons)
{
    // Player 7 is both the only player and the current one, so deleting it leaves no current user.
    AddUser(7, "Solo");
    users->SelectUser(7);
    ASSERT_TRUE(Open());
    list->SelectRow(0, true);
    AnswerPopup("", "ok button");
    ClickButton(page, "delete player button");
    EXPECT_TRUE(users->GetUsers().empty());
    EXPECT_EQ(users->GetCurrentUser(), nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(grid->GetRowCount(), 0u);
    EXPECT_FALSE(list->HasSelection());
    EXPECT_FALSE(Enabled(deleteButton));
    EXPECT_FALSE(Enabled(continueButton));
}

TEST_F(PlayerPage, DeletingTheSelectedLastRowSelectsTheNewLastRow)
{
    AddPlayers(3);
    users->SelectUser(0);
    ASSERT_TRUE(Open());
    list->SelectRow(2, true);
    // The buttons are disabled first, so the checks below show that deleting re-enables them.
    page->DisablePlayerButtons();
    AnswerPopup("", "ok button");
    page->DeletePlayer();
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(list->GetSelectedText(), "Player 1");
    EXPECT_TRUE(Enabled(deleteButton));
    ASSERT_EQ(grid->GetRowCount(), 2u);
    EXPECT_EQ(Drop(1)->GetPlayerId(), 1);
    // Another player than the current one: the current one stays.
    ASSERT_NE(users->GetCurrentUser(), nullptr);
    EXPECT_EQ(users->GetCurrentUser()->GetId(), 0);
}

TEST_F(PlayerPage, DeleteWithoutASelectedRowOrCancelledDeletesNothing)
{
    AddPlayers(2);
    ASSERT_TRUE(Open());
    // Delete is tried with no row selected, and then, on row 1, answered with Cancel.
    list->ClearSelection(false);
    AnswerPopup("", "ok button");
    page->DeletePlayer();
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->GetItemCount(), 2);

    list->SelectRow(1, true);
    AnswerPopup("", "cancel button");
    page->DeletePlayer();
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1}));
    EXPECT_EQ(grid->GetRowCount(), 2u);
}

// The item text, the difficulty value it should set and the money that follows.
struct DifficultyCase
{
    const char* item;
    int difficulty;
    int money;
};

class DifficultyChoice : public PlayerPage, public ::testing::WithParamInterface<DifficultyCase>
{
};

TEST_P(DifficultyChoice, AChoiceSetsThatPlayersDifficultyAndMoneyAtOnce)
{
    AddUser(0, "Other");
    AddUser(1, "Chooser");
    ASSERT_TRUE(Open());
    guiDropDown* drop = Drop(1)->GetDropDown();
    ASSERT_NE(drop, nullptr);
    int row = -1;
    // Finds the row of the item by its text. It stays -1 if the drop-down lacks it.
    for (int i = 0; i < drop->GetList()->GetItemCount(); ++i)
        if (drop->GetList()->GetItemText(i, 0) == GetParam().item)
            row = i;
    ASSERT_GE(row, 0);
    // Selecting the row in the drop-down's list applies the choice at once. Easy gives 1200,
    // medium 1000 and hard 800, while the other player keeps 1000.
    drop->GetList()->SelectRow(row, true);
    EXPECT_EQ(drop->GetText(), GetParam().item);
    EXPECT_EQ(users->GetUser(1)->GetDifficulty(), GetParam().difficulty);
    EXPECT_EQ(users->GetUser(1)->GetMoney(), GetParam().money);
    EXPECT_EQ(users->GetUser(0)->GetMoney(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Items, DifficultyChoice,
                         ::testing::Values(DifficultyCase{"Easy", 0, 1200}, DifficultyCase{"Medium", 1, 1000},
                                           DifficultyCase{"Hard", 2, 800}),
                         [](const auto& info) { return std::string(info.param.item); });

TEST_F(PlayerPage, ADifficultyDropDownIsItsLayoutsDropDownOfTheThreeItems)
{
    // A drop-down built alone for player id 9, with its layout's size of 110 by 24 at the origin.
    game::DifficultyDropDown drop(9);
    EXPECT_EQ(drop.GetSize(), guiCoord(110.0f, 24.0f));
    EXPECT_EQ(drop.GetPosition(), guiCoord(0.0f, 0.0f));
    ASSERT_EQ(drop.GetChildCount(), 1u);
    ASSERT_NE(drop.GetDropDown(), nullptr);
    ASSERT_EQ(drop.GetDropDown()->GetList()->GetItemCount(), 3);
    EXPECT_EQ(drop.GetDropDown()->GetList()->GetItemText(0, 0), "Easy");
    EXPECT_EQ(drop.GetDropDown()->GetList()->GetItemText(2, 0), "Hard");
    EXPECT_TRUE(drop.Select("Hard"));
    // An unknown text is refused, and the earlier choice of Hard remains.
    EXPECT_FALSE(drop.Select("Insane"));
    EXPECT_EQ(drop.GetDropDown()->GetText(), "Hard");
}

TEST(DifficultyText, OtherTextsAreMediumAndOtherValuesHaveNoItem)
{
    // Any text other than the exact items maps to 1 (medium), including lower-case "hard" and the
    // empty text. Values outside 0 to 2 have no text.
    EXPECT_EQ(game::DifficultyDropDown::DifficultyOf(""), 1);
    EXPECT_EQ(game::DifficultyDropDown::DifficultyOf("hard"), 1);
    EXPECT_EQ(game::DifficultyDropDown::TextOf(3), "");
    EXPECT_EQ(game::DifficultyDropDown::TextOf(-1), "");
}

TEST_F(PlayerPage, ContinueMakesTheRowsPlayerCurrentAndShowsTheCareerStatus)
{
    AddPlayers(3);
    ASSERT_TRUE(Open());
    // The main window must show the page for Continue to switch pages.
    main->SetPage(page);
    list->SelectRow(1, true);
    // The player becomes current on the click itself, before the page change runs.
    ClickButton(page, "continue button");
    ASSERT_NE(users->GetCurrentUser(), nullptr);
    EXPECT_EQ(users->GetCurrentUser()->GetId(), 1);
    Run(1.5f);
    auto* status = dynamic_cast<menutest::FixturePage*>(Gui().FindWindow(game::kCareerStatusName));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(main->GetPage(), status);
    EXPECT_TRUE(status->IsVisible());
    // The fixture page was shown once.
    EXPECT_EQ(status->shows, 1);

    // Without a selection the current player stays.
    list->ClearSelection(false);
    // With no row selected, Continue leaves player 1 current.
    page->Continue();
    EXPECT_EQ(users->GetCurrentUser()->GetId(), 1);
}

} // namespace
} // namespace careertest
