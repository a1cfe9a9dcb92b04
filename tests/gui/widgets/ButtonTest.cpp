// Buttons and check boxes driven through the manager: clicks on press or release, passing other
// buttons on, the state pictures and their fallbacks, auto-repeat, alpha hit tests, click sounds.

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "services/sound/SoundWizard.h"
#include "tests/gui/manager/ManagerTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/ImageWriters.h"
#include "services/base/ServicesEnvironment.h"

#include <algorithm>

namespace {

using managertest::ManagerTest;
using managertest::Probe;

// A button at (100, 100) of 100 x 50 inside a probe that covers the screen.
class Button : public ManagerTest
{
protected:
    // Base setup comes first. Sounds go to a sink that records file names instead of playing them.
    // The probe spans the 800 x 600 window, so presses the button passes on are recorded in
    // outer->presses.
    void SetUp() override
    {
        ManagerTest::SetUp();
        Gui().SetSoundSink([this](const std::string& file) { sounds.push_back(file); });
        auto* window = new guiWindow("screen", guiCoord(0, 0), guiCoord(800, 600), 9);
        outer = new Probe();
        window->AddChild(outer);
        scene.AddWindow(window);
    }
    // One frame is run after attaching, so the button is laid out before any input is sent. The
    // handler records the value each click reports.
    template <typename T = guiButton> T* Add(T* button)
    {
        outer->AddChild(button);
        button->SetClickHandler([this](int value) { clicks.push_back(value); });
        scene.RunFrames(1);
        return button;
    }
    // Covers (100, 100)–(199, 149): the tests use (150, 125) as a point on it and (500, 500) as a
    // point off it.
    guiButton* AddPlain() { return Add(new guiButton(guiCoord(100, 100), guiCoord(100, 50))); }

    Probe* outer = nullptr;
    std::vector<int> clicks;
    std::vector<std::string> sounds;
};

struct ClickCase
{
    const char* name;
    bool onClick;
    std::vector<std::string> steps;
    std::vector<std::size_t> clicksAfter; // clicks counted after each step
};

class ButtonClicks : public Button, public ::testing::WithParamInterface<ClickCase>
{
};

// Step names that match no branch send no input but are still counted against clicksAfter.
TEST_P(ButtonClicks, FireOnPressOrOnReleaseOverTheButton)
{
    const ClickCase& c = GetParam();
    guiButton* button = AddPlain();
    button->SetOnClick(c.onClick);
    ASSERT_EQ(c.steps.size(), c.clicksAfter.size());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const std::string& step = c.steps[i];
        if (step == "on")
            input.MoveTo(150, 125);
        else if (step == "off")
            input.MoveTo(500, 500);
        else if (step == "press")
            input.Press();
        else if (step == "release")
            input.Release();
        EXPECT_EQ(clicks.size(), c.clicksAfter[i]) << "after step " << i << " (" << step << ")";
    }
    // A plain button always reports 1; check boxes, which report their new checked state, are
    // tested separately.
    EXPECT_EQ(clicks, std::vector<int>(clicks.size(), 1));
}

// With onClick false, a click comes only from a release over the button, even after leaving and
// coming back. With onClick true, the press fires once and the release adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonClicks,
    ::testing::Values(
        ClickCase{"ReleaseAfterComingBack", false, {"on", "press", "off", "on", "release"}, {0, 0, 0, 0, 1}},
        ClickCase{"ReleaseOffTheButton", false, {"on", "press", "off", "release"}, {0, 0, 0, 0}},
        ClickCase{"OnPress", true, {"on", "press", "release"}, {0, 1, 1}},
        ClickCase{"OnPressAwayAndBack", true, {"on", "press", "off", "on", "release"}, {0, 1, 1, 1, 1}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(Button, OtherMouseButtonsPassToTheEnclosingWidget)
{
    guiButton* button = AddPlain();
    input.MoveTo(150, 125);
    // Buttons 1 and 2 are not the button's own, so both presses reach the enclosing probe and no
    // click or pressed state results.
    for (int b : {1, 2}) {
        input.Press(b);
        input.Release(b);
    }
    EXPECT_EQ(outer->presses, (std::vector<int>{1, 2}));
    EXPECT_NE(button->GetState(), guiButton::kClicked);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Button, EnterPressLeaveReleaseShowRolloverClickedNormalNormal)
{
    guiButton* button = AddPlain();
    std::vector<int> states;
    input.MoveTo(150, 125);
    states.push_back(button->GetState());
    input.Press();
    states.push_back(button->GetState());
    input.MoveTo(500, 500);
    states.push_back(button->GetState());
    input.Release();
    states.push_back(button->GetState());
    // Leaving while held drops to Normal rather than Rollover, and the release off the button
    // keeps it Normal.
    EXPECT_EQ(states,
              (std::vector<int>{guiButton::kRollover, guiButton::kClicked, guiButton::kNormal, guiButton::kNormal}));
    // Exactly the shown state's picture is visible.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(button->GetStateImageGlyph(i)->IsVisible(), i == guiButton::kNormal) << i;
}

TEST_F(Button, AHeldButtonRepeatsAfterItsDelayAsOftenAsTheFrameAllows)
{
    guiButton* button = AddPlain();
    // The trace below shows a repeat every 0.1 s once a 0.4 s delay has passed.
    button->SetRepeat(0.1f, 0.4f);
    input.MoveTo(150, 125);
    input.Press(0, 0.0f);
    ASSERT_TRUE(button->IsFocused());
    // 0.45 s passes the delay by 0.05 s. That remainder is kept in the timer and no click fires
    // yet.
    scene.RunFrames(1, 0.45f);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(button->IsRepeating());
    EXPECT_NEAR(button->GetRepeatTimer(), 0.05f, 1e-5f);
    // 0.05 + 0.27 = 0.32 s gives three 0.1 s repeats, leaving 0.02 s in the timer.
    scene.RunFrames(1, 0.27f);
    EXPECT_EQ(clicks.size(), 3u);
    EXPECT_NEAR(button->GetRepeatTimer(), 0.02f, 1e-5f);

    // Off the button nothing repeats; a tiny rate cannot stall a frame.
    input.MoveTo(500, 500);
    scene.RunFrames(1, 1.0f);
    EXPECT_EQ(clicks.size(), 3u);
    // At this interval a one-second frame would call for about 1e30 repeats; the test only needs
    // some clicks and no more than 64 in the frame.
    button->SetRepeat(1e-30f, 0.0f);
    input.MoveTo(150, 125);
    const std::size_t before = clicks.size();
    scene.RunFrames(1, 1.0f);
    EXPECT_GT(clicks.size(), before);
    EXPECT_LE(clicks.size(), before + 64u);
}

TEST_F(Button, MissingStatePicturesFallBackToClickedOrNormal)
{
    guiImageParams normal;
    normal._Size = guiCoord(100, 50);
    // Built from one image's params, the button has only a Normal picture, and the size comes from
    // that picture: 100 x 50 pixels.
    guiButton* button = Add(new guiButton("arrow", guiCoord(100, 100), normal));
    EXPECT_EQ(button->ToPixels(button->GetSize()), (gui::Point{100, 50}));
    for (int state : {int(guiButton::kRollover), int(guiButton::kClicked), int(guiButton::kDisabled), 7, -1}) {
        button->SetState(state);
        EXPECT_EQ(button->GetShownState(), guiButton::kNormal) << state;
        // The state entered is the one asked for; outside 0..3 the one shown.
        EXPECT_EQ(button->GetState(), state >= 0 && state <= 3 ? state : int(guiButton::kNormal)) << state;
    }

    // Adding a Clicked picture leaves it hidden, because the last SetState(-1) fell back to
    // Normal.
    guiImageParams clicked = normal;
    clicked._ForeColor = qwColor(1, 0, 0, 1);
    button->SetStateImage(guiButton::kClicked, clicked);
    EXPECT_FALSE(button->GetStateImageGlyph(guiButton::kClicked)->IsVisible());
    input.MoveTo(150, 125);
    EXPECT_EQ(button->GetShownState(), guiButton::kNormal) << "no Rollover picture";
    EXPECT_EQ(button->GetState(), guiButton::kRollover);
    input.Press();
    // Leaving and coming back while still pressed enters Clicked, which now has a picture to show.
    input.MoveTo(500, 500);
    input.MoveTo(150, 125);
    EXPECT_EQ(button->GetState(), guiButton::kClicked) << "entering while pressed";
    EXPECT_EQ(button->GetShownState(), guiButton::kClicked);

    // Disabling drops the press, so the later release fires nothing.
    button->Enable(false);
    EXPECT_FALSE(button->IsPressed());
    input.Release();
    EXPECT_TRUE(clicks.empty());

    // A button whose Normal picture is gone shows nothing and still takes input.
    button->Enable(true);
    // Removing the Normal glyph leaves no picture to show, yet the click over the button is still
    // counted.
    button->RemoveChild(button->GetStateImageGlyph(guiButton::kNormal));
    button->SetState(guiButton::kRollover);
    input.Click(150, 125);
    EXPECT_EQ(clicks.size(), 1u);
}

struct DisabledCase
{
    const char* name;
    std::vector<int> pictures; // the state pictures the button keeps
    bool checkBox;
};

class DisabledButton : public Button, public ::testing::WithParamInterface<DisabledCase>
{
};

// The pictures not listed are removed first. Disabled is then the state whatever remains, but it
// is shown only when picture 3 is still there.
TEST_P(DisabledButton, TakesNoClickWhateverPicturesItHas)
{
    const DisabledCase& c = GetParam();
    guiButton* button = c.checkBox ? Add<guiCheckBox>(new guiCheckBox(guiCoord(100, 100), guiCoord(100, 50)))
                                   : Add(new guiButton(guiCoord(100, 100), guiCoord(100, 50)));
    for (int state = 0; state < 4; ++state)
        if (std::find(c.pictures.begin(), c.pictures.end(), state) == c.pictures.end())
            button->RemoveChild(button->GetStateImageGlyph(state));
    button->Enable(false);
    EXPECT_EQ(button->GetState(), guiButton::kDisabled);
    const bool hasDisabled = std::find(c.pictures.begin(), c.pictures.end(), 3) != c.pictures.end();
    EXPECT_EQ(button->GetShownState(), hasDisabled ? guiButton::kDisabled : guiButton::kNormal);
    // One click with release firing and one with press firing: both must pass to the enclosing
    // widget, giving two presses and no clicks.
    for (const bool onPress : {false, true}) {
        button->SetOnClick(onPress);
        input.Click(150, 125);
        input.MoveTo(500, 500);
    }
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->GetState(), guiButton::kDisabled);
    // The presses went on to the enclosing widget.
    EXPECT_EQ(outer->presses.size(), 2u);

    button->Enable(true);
    input.Click(150, 125);
    EXPECT_EQ(clicks.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DisabledButton,
                         ::testing::Values(DisabledCase{"NormalOnly", {0}, false},
                                           DisabledCase{"NormalAndClicked", {0, 2}, false},
                                           DisabledCase{"AllFour", {0, 1, 2, 3}, false},
                                           DisabledCase{"CheckBoxNormalOnly", {0}, true},
                                           DisabledCase{"CheckBoxAllFour", {0, 1, 2, 3}, true}),
                         [](const ::testing::TestParamInfo<DisabledCase>& info) { return info.param.name; });

// Indices 4 and -1 add no child; GetStateImage(-1) returns default params, and a new button's
// Normal picture has a half-alpha grey foreground.
TEST_F(Button, StatePictureSlotsOutsideTheFourAreIgnored)
{
    guiButton* button = AddPlain();
    const std::size_t children = button->GetChildCount();
    guiImageParams params;
    params._ForeColor = qwColor(0, 1, 0, 1);
    button->SetStateImage(4, params);
    button->SetStateImage(-1, params);
    EXPECT_EQ(button->GetChildCount(), children);
    const guiImageParams none = button->GetStateImage(-1);
    EXPECT_EQ(none._ForeColor.GetARGB(), guiImageParams()._ForeColor.GetARGB());
    EXPECT_EQ(button->GetStateImage(0)._ForeColor.GetARGB(), qwColor(0.5f, 0.5f, 0.5f, 0.5f).GetARGB());

    // A replaced picture keeps the visibility of the one it replaces.
    button->SetStateImage(guiButton::kNormal, params);
    EXPECT_EQ(button->GetChildCount(), children);
    EXPECT_TRUE(button->GetStateImageGlyph(guiButton::kNormal)->IsVisible());
    EXPECT_EQ(button->GetStateImage(guiButton::kNormal)._ForeColor.GetARGB(), params._ForeColor.GetARGB());
}

TEST_F(Button, AlphaHitTestingTakesOnlyTheOpaquePartOfThePicture)
{
    bftest::TempDir dir;
    bftest::TgaSpec spec;
    spec.width = 100;
    spec.height = 50;
    // The left 50 columns are fully transparent and the rest opaque. With the button at x 100,
    // screen x 120 hits image column 20 (clear) and x 180 hits column 80 (opaque).
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            spec.pixels.insert(spec.pixels.end(), {0x80, 0x80, 0x80, static_cast<std::uint8_t>(x < 50 ? 0 : 255)});
    guiImageParams normal;
    normal._Filename = dir.Write("half.tga", bftest::MakeTga(spec)).string();
    guiButton* button = Add(new guiButton("half", guiCoord(100, 100), normal));
    button->SetAlphaHitTesting(true);
    input.Click(120, 125);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(outer->presses, std::vector<int>{0}) << "the clear half is the enclosing widget's";
    input.Click(180, 125);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(Button, EachPressPlaysTheClickSoundWhileSoundsAreOn)
{
    guiButton* button = AddPlain();
    auto* box = Add(new guiCheckBox(guiCoord(300, 100), guiCoord(20, 20)));
    SoundWizard sound;
    // Routes the services' mute setting to the manager's sound flag, so muting through SoundWizard
    // turns the GUI click sound off.
    struct GuiSound : IServicesGuiSound
    {
        guiManager& gui;
        explicit GuiSound(guiManager& g) : gui(g) {}
        void SetGuiSoundOn(bool on) override { gui.SetSoundOn(on); }
    } guiSound(Gui());
    ServicesEnvironment::Get().SetGuiSound(&guiSound);
    input.Click(150, 125);
    input.Click(310, 110);
    // A button press and a check-box press each play the same file once.
    EXPECT_EQ(sounds, (std::vector<std::string>{"Sounds\\button_click.wav", "Sounds\\button_click.wav"}));
    sound.SetSoundMuted(true);
    EXPECT_FALSE(Gui().IsSoundOn());
    input.Click(150, 125);
    input.Click(310, 110);
    EXPECT_EQ(sounds.size(), 2u);
    sound.SetSoundMuted(false);
    button->SetClickSound(false);
    box->SetClickSound(false);
    input.Click(150, 125);
    input.Click(310, 110);
    // With click sound off, neither a click nor a bare press plays anything.
    EXPECT_EQ(sounds.size(), 2u);
    input.MoveTo(150, 125);
    input.Press();
    EXPECT_EQ(sounds.size(), 2u);
    // guiSound lives on this stack frame, so the environment must drop the pointer before the test
    // returns.
    ServicesEnvironment::Get().SetGuiSound(nullptr);
}

TEST_F(Button, ACheckBoxTogglesOnEachPressAndADisabledOnePassesThePressOn)
{
    auto* box = Add(new guiCheckBox(guiCoord(100, 100), guiCoord(20, 20)));
    box->SetName("switch");
    std::vector<std::string> events;
    // Each event records the box's name plus its checked state at the moment the event fires.
    box->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [&](guiWidgetEvent e) {
        events.push_back(e.text + (box->IsChecked() ? "+" : "-"));
        return true;
    });
    input.Click(110, 110);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(box->GetState(), guiButton::kClicked);
    input.Click(110, 110);
    EXPECT_FALSE(box->IsChecked());
    // A check box reports its new checked state as the click value: 1, then 0.
    EXPECT_EQ(clicks, (std::vector<int>{1, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"switch+", "switch-"}));

    // Leaving an unchecked box reports it, unchanged.
    input.MoveTo(500, 500);
    EXPECT_EQ(events.back(), "switch-");
    EXPECT_EQ(events.size(), 3u);

    box->Enable(false);
    outer->presses.clear();
    input.Click(110, 110);
    EXPECT_FALSE(box->IsChecked());
    // While disabled, the press goes to the enclosing widget and the box stays unchecked;
    // SetChecked still works directly.
    EXPECT_EQ(outer->presses, std::vector<int>{0});
    box->SetChecked(true, false);
    EXPECT_TRUE(box->IsChecked());
}

} // namespace

namespace {

// A caption placed for one size of its button is moved back to the middle of the face when the
// face is resized, hung from the button or from its face's rectangle; a button with two texts has
// no one caption and keeps them where they are.
TEST_F(Button, TheCaptionStaysInTheMiddleOfTheFaceAsItsSizeChanges)
{
    guiButton* button = AddPlain();
    // The face fills the button and holds the caption, so the caption is hung from the face's
    // rectangle rather than from the button.
    auto* face = new guiRectangle(guiCoord(0, 0, 1), guiCoord(1, 1, 1));
    button->AddChild(face);
    auto* caption = new guiText(guiCoord(5, 0, 0.7f, 1), guiCoord(1, 1, 1));
    caption->SetText("Continue");
    face->AddChild(caption);
    scene.RunFrames(1);
    const std::int32_t width = caption->GetLocalRect().right - caption->GetLocalRect().left;
    ASSERT_GT(width, 0);
    // The caption's first component becomes (face width − text width) / 2 with integer division.
    // The other three components stay as given.
    EXPECT_EQ(caption->GetPosition(), guiCoord(static_cast<float>((100 - width) / 2), 0, 0.7f, 1));
    button->SetSize(guiCoord(300, 50));
    scene.RunFrames(1);
    EXPECT_EQ(caption->GetPosition(), guiCoord(static_cast<float>((300 - width) / 2), 0, 0.7f, 1));

    auto* second = new guiText(guiCoord(5, 0, 0.2f, 1), guiCoord(1, 1, 1));
    second->SetText("2");
    button->AddChild(second);
    button->SetSize(guiCoord(200, 50));
    scene.RunFrames(1);
    // With a second text on the button there is no one caption, so the 200-wide resize leaves the
    // caption at its 300-wide place and the new text where it was put.
    EXPECT_EQ(caption->GetPosition(), guiCoord(static_cast<float>((300 - width) / 2), 0, 0.7f, 1));
    EXPECT_EQ(second->GetPosition(), guiCoord(5, 0, 0.2f, 1));
}

} // namespace
