// The manager's windows: layers and sort keys, finding, showing, closing and destroying, and the
// foreground window.

#include "gui/drawing/guiImage.h"
#include "gui/widgets/guiCursor.h"
#include "tests/gui/manager/ManagerTestUtil.h"
#include "tests/support/TempDir.h"

namespace {

using managertest::ManagerTest;
using managertest::Probe;
using managertest::ShowCounter;

// Three windows get consecutive layers. Initialize takes layer 1 for the foreground, so with it
// the windows start at 2 instead of 1.
TEST(ManagerLayers, WindowsTakeTheNextLayerAndTheForegroundTakesTheFirst)
{
    for (const bool initialize : {false, true}) {
        // A fresh scene on each pass, so the layer numbering restarts.
        bftest::GuiScene scene;
        ASSERT_TRUE(scene.StartNull());
        if (initialize)
            scene.Gui().Initialize();
        std::vector<std::int32_t> layers;
        for (int i = 0; i < 3; ++i) {
            auto* window = new guiWindow("w" + std::to_string(i), guiCoord(0, 0), guiCoord(10, 10), 9);
            scene.AddWindow(window);
            layers.push_back(window->GetLayer());
        }
        const std::vector<std::int32_t> expected = initialize ? std::vector{2, 3, 4} : std::vector{1, 2, 3};
        EXPECT_EQ(layers, expected) << "initialize " << initialize;
    }
}

// The foreground host sorts at 100, above the key 99 that BringToFront stops at. It is neither
// listed nor found by name. Its fade starts hidden, the cursor is on layer 100, and the cursor
// bounds are the 800 x 600 screen.
TEST_F(ManagerTest, TheForegroundIsUnlistedAboveEveryWindowWithAHiddenFadeAndTheCursorOnTop)
{
    guiWindowHost* host = Gui().GetForegroundHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetSortKey(), 100);
    EXPECT_EQ(host->GetWindow()->GetName(), "FOREGROUND");
    EXPECT_EQ(Gui().FindWindow("FOREGROUND"), nullptr);
    EXPECT_TRUE(Gui().GetWindows().empty());
    ASSERT_NE(Gui().GetFadeImage(), nullptr);
    EXPECT_FALSE(Gui().GetFadeImage()->IsVisible());
    ASSERT_NE(Gui().GetCursor(), nullptr);
    EXPECT_EQ(Gui().GetCursor()->GetLayer(), 100);
    EXPECT_EQ(Gui().GetCursorBounds(), (gui::Rect{0, 0, 800, 600}));
    Gui().ShowCursor(false);
    EXPECT_FALSE(Gui().GetCursor()->IsVisible());
}

// BringToFront gives a window the highest listed key plus one, so b gets 1 and then a gets 2.
TEST_F(ManagerTest, BringToFrontTakesTheHighestKeyAndStaysWithinNinetyNine)
{
    guiWindow* a = AddProbeWindow("a", 0, 0, 10, 10);
    guiWindow* b = AddProbeWindow("b", 0, 0, 10, 10);
    guiWindow* c = AddProbeWindow("c", 0, 0, 10, 10);
    Gui().BringToFront(b);
    EXPECT_EQ(SortKey(b), 1);
    Gui().BringToFront(a);
    EXPECT_EQ(SortKey(a), 2);
    // Hidden listed windows count too.
    Gui().CloseWindow(a, 1);
    // a is hidden but still holds 2, so c gets 3.
    Gui().BringToFront(c);
    EXPECT_EQ(SortKey(c), 3);

    // With 99 taken, c is capped at 99. b, which held 99, moves down to 98, and a, already at 98,
    // stays there.
    a->GetHost()->SetSortKey(98);
    b->GetHost()->SetSortKey(99);
    Gui().BringToFront(c);
    EXPECT_EQ(SortKey(c), 99);
    EXPECT_EQ(SortKey(b), 98);
    EXPECT_EQ(SortKey(a), 98);

    // A window without a host is left alone.
    ShowCounter loose("loose", 0, 0, 1, 1);
    Gui().BringToFront(&loose);
    EXPECT_EQ(SortKey(c), 99);
}

// The console stays over every window while it is shown: a window brought to the front after it
// opened (the in-game display as a job starts, a popup) goes beneath it; a closed console is passed
// over, and an unlisted one is forgotten.
TEST_F(ManagerTest, AShownTopmostWindowStaysAboveAWindowBroughtToTheFrontAfterIt)
{
    // console is marked topmost and raised. Each later BringToFront of display or popup must still
    // leave console above the window raised.
    guiWindow* display = AddProbeWindow("display", 0, 0, 10, 10);
    guiWindow* popup = AddProbeWindow("popup", 0, 0, 10, 10);
    guiWindow* console = AddProbeWindow("console", 0, 0, 10, 10);
    Gui().SetTopmostWindow(console);
    Gui().BringToFront(console);
    for (guiWindow* window : {display, popup, display}) {
        Gui().BringToFront(window);
        EXPECT_GT(SortKey(console), SortKey(window)) << window->GetName();
    }
    // Against the top of the range too.
    display->GetHost()->SetSortKey(99);
    // With display at 99, console still ends at 99 and popup goes just below it, at 98.
    Gui().BringToFront(popup);
    EXPECT_EQ(SortKey(console), 99);
    EXPECT_EQ(SortKey(popup), 98);

    // A closed console no longer holds the top, so display rises above it.
    Gui().CloseWindow(console, 1);
    Gui().BringToFront(display);
    EXPECT_GT(SortKey(display), SortKey(console));

    // Shown again, as the console key shows it: in front.
    Gui().ShowWindow(console);
    Gui().BringToFront(console);
    EXPECT_GT(SortKey(console), SortKey(display));
    // Destroying the topmost window clears the manager's topmost window, and popup can again rise
    // above display.
    Gui().DestroyWindow(console);
    EXPECT_EQ(Gui().GetTopmostWindow(), nullptr);
    Gui().BringToFront(popup);
    EXPECT_GT(SortKey(popup), SortKey(display));
}

TEST_F(ManagerTest, FindShowAndCloseByName)
{
    ShowCounter* a = AddProbeWindow("Main Window", 0, 0, 10, 10);
    // Lookup is exact and case-sensitive. An unknown name makes the show do nothing, and close and
    // SwitchToWindow return false.
    EXPECT_EQ(Gui().FindWindow("Main Window"), a);
    EXPECT_EQ(Gui().FindWindow("main window"), nullptr);
    Gui().ShowWindowByName("nope");
    EXPECT_FALSE(Gui().CloseWindowByName("nope"));
    EXPECT_FALSE(Gui().SwitchToWindow("nope", a, 1, false));
    EXPECT_TRUE(a->IsVisible());

    EXPECT_TRUE(Gui().CloseWindowByName("Main Window"));
    EXPECT_FALSE(a->IsVisible());
    // Showing by name calls OnShow once and makes the window active.
    Gui().ShowWindowByName("Main Window");
    EXPECT_TRUE(a->IsVisible());
    EXPECT_EQ(a->shows, 1);
    EXPECT_EQ(Gui().GetActiveWindow(), a);
}

// A screen whose layout file is there but could not be read is told to the handler with the file and
// the cause, once, at the start of the next update rather than inside the show; a window that read
// its layout, has none on disk or was made in code is not.
TEST_F(ManagerTest, AShownWindowWhoseLayoutFailedIsToldOnceAtTheNextUpdate)
{
    std::vector<std::pair<std::string, std::string>> told;
    Gui().SetLayoutFailureHandler(
        [&](const std::string& window, const std::string& failure) { told.emplace_back(window, failure); });
    bftest::TempDir dir;
    // The file exists but does not hold a layout, so the failure text begins with the path
    // followed by ": ".
    const std::string garbage = dir.Write("garbage.qwb", std::string("\x93no layout")).string();
    auto* broken = new guiWindow(garbage);
    broken->SetName("Broken Window");
    scene.AddWindow(broken);
    EXPECT_EQ(broken->GetLayoutFailure().rfind(garbage + ": ", 0), 0u) << broken->GetLayoutFailure();
    // A layout that is not there is a screen left out, not a failure.
    auto* missing = new guiWindow(dir.Str() + "/missing.qwb");
    missing->SetName("Missing Window");
    scene.AddWindow(missing);
    EXPECT_TRUE(missing->GetLayoutFailure().empty());
    ShowCounter* good = AddProbeWindow("Good Window", 0, 0, 10, 10);
    EXPECT_TRUE(good->GetLayoutFailure().empty());

    // missing has no failure, so showing it is never reported.
    Gui().ShowWindow(missing);

    Gui().ShowWindow(good);
    Gui().ShowWindow(broken);
    // Nothing is reported during ShowWindow. The next Update reports broken alone, with its stored
    // failure text.
    EXPECT_TRUE(told.empty());
    Gui().Update(0.01f);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, "Broken Window");
    EXPECT_EQ(told[0].second, broken->GetLayoutFailure());

    // When broken is closed and shown again, it is not reported again across two more updates.
    Gui().CloseWindow(broken, 1);
    Gui().ShowWindow(broken);
    Gui().Update(0.01f);
    Gui().Update(0.01f);
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(ManagerTest, AnUnlistedWindowIsDrawnButNeitherFoundNorOfferedInput)
{
    auto* window = new ShowCounter("quiet", 0, 0, 100, 100);
    auto* probe = new Probe();
    window->AddChild(probe);
    // Passing false keeps the window out of the list. It still gets a host and a draw list, but
    // FindWindow misses it and the click sends its probe neither a press nor a move.
    Gui().AddWindow(window, false);
    scene.RunFrames(1);
    EXPECT_EQ(Gui().FindWindow("quiet"), nullptr);
    EXPECT_NE(window->GetHost(), nullptr);
    EXPECT_FALSE(window->GetDrawList().empty());
    input.Click(50, 50);
    EXPECT_TRUE(probe->presses.empty());
    EXPECT_TRUE(probe->moves.empty());
}

TEST_F(ManagerTest, ClosingTheActiveWindowActivatesTheFrontMostVisibleOne)
{
    // hidden is closed first, so when front closes the candidates are back and middle. middle was
    // added later and has the higher layer.
    ShowCounter* back = AddProbeWindow("back", 0, 0, 100, 100);
    ShowCounter* middle = AddProbeWindow("middle", 0, 0, 100, 100);
    ShowCounter* hidden = AddProbeWindow("hidden", 0, 0, 100, 100);
    ShowCounter* front = AddProbeWindow("front", 0, 0, 100, 100);
    Gui().CloseWindow(hidden, 1);
    Gui().ShowWindow(front);
    ASSERT_EQ(Gui().GetActiveWindow(), front);
    Gui().CloseWindow(front, 1);
    EXPECT_EQ(Gui().GetActiveWindow(), middle) << "equal sort keys: the higher Layer is in front";

    back->GetHost()->SetSortKey(5);
    Gui().CloseWindow(middle, 1);
    EXPECT_EQ(Gui().GetActiveWindow(), back);

    // A hidden window that is neither active nor hovered changes nothing else.
    Gui().CloseWindow(hidden, 7);
    EXPECT_EQ(Gui().GetActiveWindow(), back);
    EXPECT_EQ(Gui().GetModalResult(), 0);
}

TEST_F(ManagerTest, SettingTheSameActiveWindowAgainSendsNoFocusEvents)
{
    ShowCounter* window = AddProbeWindow("w", 0, 0, 100, 100);
    std::vector<std::string> events;
    window->AddEventHandler(guiWidgetEvent::EVENT_FOCUS_CHANGED, [&](guiWidgetEvent e) {
        events.push_back(e.text);
        return true;
    });
    // The repeated call sends nothing, so only the event texts "1" and "0" arrive.
    Gui().SetActiveWindow(window);
    Gui().SetActiveWindow(window);
    Gui().SetActiveWindow(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"1", "0"}));
}

TEST_F(ManagerTest, ADestroyedWindowLeavesAtOnceAndDiesInTheNextUpdate)
{
    ShowCounter loose("loose", 0, 0, 1, 1);
    // DestroyWindow returns false for null and for windows the manager does not list.
    EXPECT_FALSE(Gui().DestroyWindow(&loose));
    EXPECT_FALSE(Gui().DestroyWindow(nullptr));

    Probe* probe = nullptr;
    ShowCounter* window = AddProbeWindow("doomed", 0, 0, 100, 100, &probe);
    input.Click(50, 50);
    ASSERT_EQ(Gui().GetActiveWindow(), window);
    guiWindowHost* host = window->GetHost();
    // inRenderer scans the renderer's list for the host captured before the destroy.
    const auto& list = scene.Graphics().GetRenderList();
    const auto inRenderer = [&] {
        return std::any_of(list.begin(), list.end(), [host](const auto& entry) { return entry.second == host; });
    };
    // The window leaves the list and stops being active at once. Its host stays in the renderer
    // until the next Update.
    ASSERT_TRUE(Gui().DestroyWindow(window));
    EXPECT_EQ(Gui().FindWindow("doomed"), nullptr);
    EXPECT_EQ(Gui().GetActiveWindow(), nullptr);
    EXPECT_FALSE(Gui().DestroyWindow(window)) << "no longer listed";
    EXPECT_TRUE(inRenderer());
    Gui().Update(0.0f);
    EXPECT_FALSE(inRenderer());
    // Input goes nowhere near it now (ASan would see a use).
    input.Click(50, 50);
}

TEST_F(ManagerTest, AWindowDestroyedByAHandlerDiesAtTheEndOfThatUpdate)
{
    ShowCounter* window = AddProbeWindow("doomed", 0, 0, 100, 100);
    // Destroys its own window from inside a press handler, that is, during Update's dispatch, and
    // keeps DestroyWindow's result.
    class Destroyer : public guiPlaceholder
    {
    public:
        explicit Destroyer(bool& result) : guiPlaceholder(guiCoord(0, 0), guiCoord(1, 1, 1)), result_(result) {}
        bool OnMouseButton(int, const gui::MouseData&) override
        {
            result_ = guiManager::GetInstance()->DestroyWindow(GetWindow());
            return true;
        }

    private:
        bool& result_;
    };
    bool destroyed = false;
    auto* destroyer = new Destroyer(destroyed);
    window->AddChild(destroyer);
    scene.RunFrames(1);
    guiWindowHost* host = window->GetHost();
    input.MoveTo(50, 50);
    guiMsgMouse press;
    press.data.SetButton(0, true);
    Gui().OnMouse(press);
    // By the time this Update returns, the host is already gone from the renderer and the window
    // list is empty.
    Gui().Update(0.01f);
    EXPECT_TRUE(destroyed);
    const auto& list = scene.Graphics().GetRenderList();
    EXPECT_TRUE(std::none_of(list.begin(), list.end(), [host](const auto& entry) { return entry.second == host; }));
    EXPECT_TRUE(Gui().GetWindows().empty());
}

TEST_F(ManagerTest, AfterTheRendererDiesNoWindowIsListedAndUpdatesAreClean)
{
    AddProbeWindow("a", 0, 0, 100, 100);
    ShowCounter* b = AddProbeWindow("b", 0, 0, 100, 100);
    input.Click(50, 50);
    Gui().DestroyWindow(b);
    Gui().FadeToBlack(1.0f, 0.0f);
    // What the application's shutdown does: the renderer's list deletes every host.
    std::vector<qw3DObject*> roots;
    for (const auto& [id, object] : scene.Graphics().GetRenderList())
        roots.push_back(object);
    for (qw3DObject* root : roots)
        scene.Graphics().RemoveObject(root);
    // Once the hosts are removed this way, the manager has no windows, no active or hover window,
    // no foreground host, no cursor and no pending action.
    EXPECT_TRUE(Gui().GetWindows().empty());
    EXPECT_EQ(Gui().GetActiveWindow(), nullptr);
    EXPECT_EQ(Gui().GetHoverWindow(), nullptr);
    EXPECT_EQ(Gui().GetForegroundHost(), nullptr);
    EXPECT_EQ(Gui().GetCursor(), nullptr);
    EXPECT_EQ(Gui().GetActionCount(), 0u);
    // Input, an update and a cursor move must still work on the emptied manager. The cursor
    // position is kept even with no cursor widget.
    guiMsgMouse message;
    message.data.AddMotion(5, 5, 0);
    message.data.SetButton(0, true);
    Gui().OnMouse(message);
    Gui().Update(0.5f);
    Gui().SetCursorPos(3, 4);
    EXPECT_EQ(Gui().GetCursorPos(), (gui::Point{3, 4}));
    Gui().Shutdown();
}

} // namespace
