// The scripts' simple GUI on a running GUI (null renderer): windows made with addWindow, their
// text boxes, the windows leaving the GUI with their handles (once only, whatever closed or
// destroyed them first, and at the engine's shut-down), closing by name, the fades, and the
// display's intro switch.

#include "game/base/GameEnvironment.h"
#include "tests/game/scripting/ScriptFixture.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"
#include "gui/windows/guiWindowHost.h"
#include "render/scene/qw3DObject.h"
#include "tests/game/missions/RecordingDisplay.h"
#include "tests/support/gui/GuiScene.h"
#include "world/level/qwLevelMgr.h"

namespace bftest {
namespace {

class ScriptGui : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The order is fixed: the null-renderer scene first, then the GUI, then the scripts with
        // "plus". An ASSERT failure here returns from SetUp, so nothing after it runs.
        ASSERT_TRUE(scene.StartNull());
        Gui().Initialize();
        StartLikeTheGame();
    }
    void TearDown() override
    {
        // Clears the display SetIntroPlaying's test may have set. That display was a local of the
        // test body and is already destroyed, so the game keeps no pointer to it.
        game::SetGameDisplay(&levels, nullptr);
        // The engine goes first, as in the game: its shut-down takes the scripts' windows out.
        session.reset();
        // The scene stops only after the session is gone. ScriptFixture::TearDown then resets an
        // already empty session, deletes the file manager and drops the capture.
        scene.Stop();
        ScriptFixture::TearDown();
    }

    guiManager& Gui() { return scene.Gui(); }
    // One GUI update and frame: destroyed windows leave at its end.
    void Frame()
    {
        // A 0.01 s GUI update, then one rendered frame. The tests read pixel positions and Hosted
        // counts only after a Frame, because layout and the removal of destroyed windows land
        // here.
        Gui().Update(0.01f);
        scene.RunFrames(1);
    }
    guiWindow* Note() { return Gui().FindWindow("note"); }
    guiTextBox* TextBox(guiWindow* window)
    {
        // Keeps the last text box among the window's direct children. A null window, or one with
        // no text box, gives null.
        guiTextBox* box = nullptr;
        for (std::size_t i = 0; window && i < window->GetChildCount(); ++i)
            if (auto* found = dynamic_cast<guiTextBox*>(window->guiGlyph::GetChild(i)))
                box = found;
        return box;
    }
    // How many windows of that name the renderer still hosts.
    int Hosted(const std::string& name)
    {
        int count = 0;
        // Each hosting object in the render list adds 1 when its window exists and has that name,
        // and 0 otherwise. A host without a window counts 0.
        for (const auto& [id, object] : scene.Graphics().GetRenderList())
            if (auto* host = dynamic_cast<guiWindowHost*>(object))
                count += host->GetWindow() && host->GetWindow()->GetName() == name;
        return count;
    }

    GuiScene scene;
    qwLevelMgr levels;
};

TEST_F(ScriptGui, AddWindowListsAGreyWindowAboveTheMenusWithTextBoxes)
{
    ASSERT_TRUE(Run("w = plus.addWindow('note', 10, 10, 200, 100)\n"
                    "t = w.addText(5, 5, 100, 20)\n"))
        << AllErrors();
    guiWindow* note = Note();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(Eval("type(w).__name__").cast<std::string>(), "guiWindow");
    EXPECT_EQ(Eval("type(t).__name__").cast<std::string>(), "guiTextBox");
    ASSERT_NE(note->GetRenderObject(), nullptr);
    EXPECT_EQ(note->GetRenderObject()->GetSortKey(), 75);
    Frame();
    // After one frame the window sits at the script's 10, 10 with the script's 200 by 100. Before
    // the frame these are not checked.
    EXPECT_EQ(note->GetPixelPosition(), (gui::Point{10, 10}));
    EXPECT_EQ(note->GetPixelSize(), (gui::Point{200, 100}));

    // The background covers the window in half-transparent grey.
    auto* background = dynamic_cast<guiImage*>(note->guiGlyph::GetChild(0));
    ASSERT_NE(background, nullptr);
    const qwColor grey = background->GetColor();
    EXPECT_EQ(std::vector<float>({grey.r, grey.g, grey.b, grey.a}), std::vector<float>({0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(background->GetPixelSize(), (gui::Point{200, 100}));

    guiTextBox* box = TextBox(note);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), "Hello World!");
    EXPECT_EQ(box->GetInnerText()->GetFont(), "System");
    EXPECT_EQ(box->GetAlignment(), 9);
    EXPECT_EQ(box->GetPixelPosition(), (gui::Point{5, 5})) << "from the window's corner";
    EXPECT_EQ(box->GetPixelSize(), (gui::Point{100, 20}));
    EXPECT_TRUE(Run("t.setText('x')\n"));
    EXPECT_EQ(box->GetText(), "x");

    // Hidden and shown through the GUI manager, and moved.
    EXPECT_TRUE(Run("w.hide()\n"));
    EXPECT_FALSE(note->IsVisible());
    EXPECT_TRUE(Run("w.show()\nw.setPosition(30, 40)\n"));
    EXPECT_TRUE(note->IsVisible());
    // show makes the window visible and also makes it the GUI's active window.
    EXPECT_EQ(Gui().GetActiveWindow(), note);
    Frame();
    EXPECT_EQ(note->GetPixelPosition(), (gui::Point{30, 40}));
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

TEST_F(ScriptGui, ReleasingTheHandleRemovesTheWindowOnce)
{
    ASSERT_TRUE(Run("w = plus.addWindow('note', 10, 10, 200, 100)\n"
                    "t = w.addText(5, 5, 100, 20)\n"
                    "other = plus.addWindow('other', 0, 0, 50, 50)\n"
                    "same = w\n"))
        << AllErrors();
    // One frame first, so the renderer hosts both windows before any handle is dropped.
    Frame();
    EXPECT_TRUE(Run("del w\n"));
    EXPECT_NE(Note(), nullptr) << "another reference still holds the handle";
    // A text box keeps no window alive; closing by name only hides.
    EXPECT_TRUE(Run("del t\nplus.closeWindow('note')\n"));
    ASSERT_NE(Note(), nullptr);
    EXPECT_FALSE(Note()->IsVisible());
    EXPECT_TRUE(Run("del same\n"));
    // Deleting the last handle takes the window out of the manager at once. Its host still leaves
    // the render list only at the next frame's end, hence the Frame before Hosted.
    EXPECT_EQ(Note(), nullptr);
    Frame();
    EXPECT_EQ(Hosted("note"), 0);
    EXPECT_EQ(Hosted("other"), 1);
    EXPECT_NE(Gui().FindWindow("other"), nullptr);
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

// A kept text box or window handle does nothing once its window is gone, whichever way it went.
struct GoneCase
{
    const char* name;
    const char* before; // script lines run before the window goes
    // True destroys the window through the GUI manager while w and keep still hold it. False drops
    // both handles from the script instead.
    bool destroyedByGui;
};
class GoneWindow : public ScriptGui, public ::testing::WithParamInterface<GoneCase>
{
};

TEST_P(GoneWindow, KeptHandlesDoNothing)
{
    ASSERT_TRUE(Run("w = plus.addWindow('note', 10, 10, 200, 100)\n"
                    "t = w.addText(5, 5, 100, 20)\n"
                    "keep = w\n"))
        << AllErrors();
    // Runs with w, t and keep all alive, so "before" can close or hide the window first.
    ASSERT_TRUE(Run(GetParam().before)) << AllErrors();
    if (GetParam().destroyedByGui) {
        ASSERT_TRUE(Gui().DestroyWindow(Note()));
    } else {
        ASSERT_TRUE(Run("del w\ndel keep\n"));
        EXPECT_EQ(Note(), nullptr);
    }
    // Under AddressSanitizer a touch of the dead window would be reported here.
    Frame();
    EXPECT_EQ(Hosted("note"), 0);
    // The text box of a gone window takes setText without raising; Run succeeding and errors()
    // staying empty prove it.
    EXPECT_TRUE(Run("t.setText('y')\n"));
    if (GetParam().destroyedByGui) {
        EXPECT_TRUE(Run("w.setPosition(1, 2)\nw.show()\nw.hide()\nu = w.addText(0, 0, 5, 5)\nu.setText('z')\n"
                        "del w\ndel keep\n"));
    }
    EXPECT_TRUE(Run("del t\n"));
    Frame();
    // Dropping the last text box after the window went brings nothing back.
    EXPECT_EQ(Note(), nullptr);
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

INSTANTIATE_TEST_SUITE_P(Ways, GoneWindow,
                         ::testing::Values(GoneCase{"ReleasedHandle", "pass\n", false},
                                           GoneCase{"ClosedByNameThenReleased", "plus.closeWindow('note')\n", false},
                                           GoneCase{"DestroyedByTheGui", "pass\n", true},
                                           GoneCase{"ClosedThenDestroyedByTheGui", "w.hide()\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptGui, HandlesHeldAtShutDownLoseTheirWindowsBeforeTheGuiGoes)
{
    ASSERT_TRUE(Run("w = plus.addWindow('note', 10, 10, 200, 100)\n"
                    "t = w.addText(5, 5, 100, 20)\n"
                    "class Holder:\n"
                    "    pass\n"
                    "h = Holder()\n"
                    "h.window = plus.addWindow('held', 0, 0, 20, 20)\n"
                    "h.me = h\n")) // a cycle, freed only by the interpreter's last collection
        << AllErrors();
    // Shutdown is called while w, t and the cyclic Holder still hold windows. Both must leave the
    // manager by the time it returns, and their hosts after the next frame.
    session->engine->Shutdown();
    EXPECT_EQ(Note(), nullptr);
    EXPECT_EQ(Gui().FindWindow("held"), nullptr);
    Frame();
    EXPECT_EQ(Hosted("note"), 0);
    EXPECT_EQ(Hosted("held"), 0);
}

TEST_F(ScriptGui, CloseWindowHidesByName)
{
    // A window the test makes and hands to the scene, not one from addWindow. The test keeps only
    // a raw pointer to it.
    auto* page = new guiWindow("page", guiCoord(0, 0), guiCoord(10, 10), 9);
    scene.AddWindow(page);
    Gui().ShowWindow(page);
    // A name no window has is not an error; the second call must raise nothing.
    EXPECT_TRUE(Run("plus.closeWindow('page')\nplus.closeWindow('nothing by that name')\n"));
    EXPECT_FALSE(page->IsVisible());
    // Still found by name: closeWindow hid the window but did not remove it.
    EXPECT_EQ(Gui().FindWindow("page"), page);
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

TEST_F(ScriptGui, FadesAndBlackOutDriveTheGuisFadeImage)
{
    guiImage* fade = Gui().GetFadeImage();
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(Run("plus.blackOut(1)\n"));
    EXPECT_TRUE(fade->IsVisible());
    // blackOut(1) shows the fade image at full opacity at once.
    EXPECT_FLOAT_EQ(fade->GetColor().a, 1.0f);
    EXPECT_TRUE(Run("plus.blackOut(False)\n"));
    EXPECT_FALSE(fade->IsVisible());

    // To black over 1 s after 0.5 s.
    EXPECT_TRUE(Run("plus.fadeToBlack(1.0, 0.5)\n"));
    EXPECT_TRUE(fade->IsVisible());
    EXPECT_FLOAT_EQ(fade->GetColor().a, 0.0f);
    Gui().Update(1.0f);
    // With a delay of 0.5 s and a fade of 1 s, the first 1 s update uses 0.5 s of delay and 0.5 s
    // of fade. That gives alpha 0.5.
    EXPECT_NEAR(fade->GetColor().a, 0.5f, 0.01f);
    Gui().Update(1.0f);
    // The second update reaches 1.5 s into a 1 s fade, so alpha stops at 1.
    EXPECT_FLOAT_EQ(fade->GetColor().a, 1.0f);

    // From black over 2 s at once; the image goes when it is clear.
    EXPECT_TRUE(Run("plus.fadeFromBlack(2, 0)\n"));
    Gui().Update(1.0f);
    EXPECT_TRUE(fade->IsVisible());
    // Fading from black over 2 s with no delay, 1 s in gives alpha 1 - 0.5 = 0.5.
    EXPECT_NEAR(fade->GetColor().a, 0.5f, 0.01f);
    Gui().Update(1.5f);
    // 2.5 s in is past the 2 s fade, so the image is clear and is hidden.
    EXPECT_FALSE(fade->IsVisible());
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

TEST_F(ScriptGui, SetIntroPlayingReachesTheDisplayWhenThereIsOne)
{
    EXPECT_TRUE(Run("plus.setIntroPlaying(1)\n")) << "without a display nothing happens";
    RecordingDisplay display;
    // The level manager is passed along with the display. The display logs each call as text, and
    // False arrives as 0.
    game::SetGameDisplay(&levels, &display);
    EXPECT_TRUE(Run("plus.setIntroPlaying(1)\nplus.setIntroPlaying(False)\n"));
    EXPECT_EQ(display.log, (std::vector<std::string>{"SetIntroPlaying 1", "SetIntroPlaying 0"}));
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

// Each parameter is one script call with a wrong number or type of arguments.
class GuiArgumentErrors : public ScriptGui, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(GuiArgumentErrors, RaiseTypeErrorAndChangeNothing)
{
    ASSERT_TRUE(Run("w = plus.addWindow('note', 10, 10, 200, 100)\nt = w.addText(5, 5, 100, 20)\n")) << AllErrors();
    // Counts taken before the call, to show that the failed call added no window or child.
    const std::size_t windows = Gui().GetWindows().size();
    const std::size_t children = Note()->GetChildCount();
    // Only a TypeError counts here. Any other exception makes Run fail and lands in errors(),
    // which the last check catches.
    EXPECT_TRUE(Raises(GetParam(), "TypeError")) << AllErrors();
    EXPECT_EQ(Gui().GetWindows().size(), windows);
    EXPECT_EQ(Note()->GetChildCount(), children);
    EXPECT_EQ(TextBox(Note())->GetText(), "Hello World!");
    // The fade image stays hidden, which covers the failed blackOut and fade calls.
    EXPECT_FALSE(Gui().GetFadeImage()->IsVisible());
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

// Cases are named by index because gtest parameter names allow only letters, digits and
// underscores, and the call texts hold quotes and parentheses.
INSTANTIATE_TEST_SUITE_P(Calls, GuiArgumentErrors,
                         ::testing::Values("plus.addWindow('x', 0, 0, 10)", "plus.addWindow(b'x', 0, 0, 10, 10)",
                                           "plus.addWindow('x', 0.5, 0, 10, 10)", "plus.addWindow(None, 0, 0, 10, 10)",
                                           "w.addText(0, 0, 10)", "w.addText(0, 0, 10, 1.5)", "w.setPosition(1)",
                                           "w.setPosition('1', 2)", "w.show(1)", "w.hide(None)", "t.setText()",
                                           "t.setText(3)", "plus.guiWindow.show(None)",
                                           "plus.guiTextBox.setText(w, 'x')", "plus.closeWindow()",
                                           "plus.closeWindow(1)", "plus.fadeFromBlack(1)", "plus.fadeToBlack('1', 0)",
                                           "plus.blackOut(1.0)", "plus.blackOut()", "plus.setIntroPlaying('yes')",
                                           "plus.setIntroPlaying(None)"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace bftest
