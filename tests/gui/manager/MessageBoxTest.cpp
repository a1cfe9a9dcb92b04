// The message box through the manager, run modally by a scripted frame callback: the built-in box
// and one loaded from a layout, the button row for each choice of flags, plain and tagged texts,
// dragging, replacing the box, and messages posted by windows.

#include "gui/decorators/guiCaption.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiMessageBox.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwFileManager.h"
#include "services/input/qwInputManager.h"
#include "tests/gui/manager/ManagerTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/support/input/FakeInputBackend.h"

#include <functional>

namespace {

using managertest::ManagerTest;

// Each test asks the manager for a message box and drives the modal run from inside it, because
// the fixture installs Frame as the manager's frame callback. On each frame Frame counts the call,
// hands the 1-based call number to the test's script, then updates the manager and runs one scene
// frame. A script inspects the box on a chosen call and clicks by injecting mouse messages into
// the manager, which the next update consumes, so the call count read after MessageBox returns
// tells on which frame the answer came. Cases that load a box first write the default box as a
// text layout into a temporary directory and add its UI folder to the file manager's search path,
// so CreateMessageBox can resolve "common\\messagebox.qwb".
gui::Point At(const guiGlyph* glyph)
{
    // The glyph's position in pixels; ClickButton adds the glyph's draw origin to this to reach
    // screen coordinates.
    return glyph->ToPixels(glyph->GetPosition());
}

class MessageBoxRun : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // Every frame of a modal run now goes through Frame, so the scripts see each frame with
        // its number.
        Gui().SetFrameCallback([this] { return Frame(); });
    }
    // The file manager singleton, which WriteBoxLayout gives a search path, is deleted after every
    // test.
    void TearDown() override { delete qwFileManager::GetInstance(); }

    // The application's reduced frame: the script, the manager's update, the scene update.
    bool Frame()
    {
        // The count starts at 1 on the first frame and also counts the frame on which the script
        // stops the run.
        ++calls;
        // A false from the script skips this frame's update and goes back to the caller; the
        // scripts return false past a cap such as 20 calls.
        if (script && !script(calls))
            return false;
        Gui().Update(0.01f);
        scene.RunFrames(1);
        return true;
    }
    // Input that the next update takes: a move to (x, y), with the first button down or up.
    void Inject(int x, int y, std::initializer_list<bool> buttons)
    {
        // Motion is relative, so the move is the difference from the current cursor: from (100,
        // 50) to (280, 370) it is (180, 320).
        const gui::Point at = Gui().GetCursorPos();
        guiMsgMouse move;
        move.data.AddMotion(static_cast<float>(x - at.x), static_cast<float>(y - at.y), 0.0f);
        Gui().OnMouse(move);
        // Each entry is its own button-0 message after the move, so {true, false} is a press then
        // a release at the new point, and {} is a move alone.
        for (const bool down : buttons) {
            guiMsgMouse press;
            press.data.SetButton(0, down);
            Gui().OnMouse(press);
        }
    }
    void ClickAt(int x, int y) { Inject(x, y, {true, false}); }
    // A click on the middle of the button, wherever the box stands.
    void ClickButton(const guiButton* button)
    {
        // Draw origin plus pixel position is the button's top-left on screen; half its pixel size
        // is then added to reach the middle.
        const gui::Point p = button->GetDrawOrigin() + At(button);
        const gui::Point s = button->ToPixels(button->GetSize());
        ClickAt(p.x + s.x / 2, p.y + s.y / 2);
    }
    // The built-in box written as a layout file the manager can load.
    void WriteBoxLayout(const std::function<void(guiMessageBox&)>& edit = {})
    {
        // A default-constructed box, changed by edit if one is given, is the content of the layout
        // file.
        guiMessageBox box;
        if (edit)
            edit(box);
        dir.Write("UI/common/messagebox.qwb", gui::WriteLayout(box, gui::LayoutForm::Text));
        // The search path ends at UI, so the name "common\\messagebox.qwb" passed to
        // CreateMessageBox resolves under it.
        qwFileManager::GetInstance()->AddSearchPath(dir.Str() + "/UI");
    }
    static const guiText& Run(const guiDisplayBox& box, std::size_t item)
    {
        // The first unit of the compositor item at that index, read as a text glyph; this holds
        // only for items whose first unit is a guiText.
        return *static_cast<const guiText*>(box.GetCompositor()->GetItems()[item].units[0]);
    }

    bftest::TempDir dir;
    int calls = 0;
    // Called with the call number before each update; while empty, every frame just updates.
    std::function<bool(int)> script;
};

class MessageBoxKinds : public MessageBoxRun, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MessageBoxKinds, ShowsItsCaptionRunsAndChosenButtonsAndAClickAnswers)
{
    // With true the box comes from the layout file and must exist hidden before MessageBox is
    // asked; with false the manager's built-in box is used.
    if (GetParam()) {
        WriteBoxLayout();
        Gui().CreateMessageBox("common\\messagebox.qwb");
        ASSERT_NE(Gui().GetMessageBox(), nullptr);
        EXPECT_FALSE(Gui().GetMessageBox()->IsVisible());
    }
    guiMessageBox* box = nullptr;
    script = [&](int call) {
        // The checks and the click wait for the third frame, after two updates have laid the box
        // out.
        if (call == 3) {
            box = Gui().GetMessageBox();
            EXPECT_TRUE(box && box->IsVisible());
            if (!box)
                return false;
            EXPECT_EQ(box->GetPosition(), guiCoord(275, 225));
            EXPECT_TRUE(box->IsDraggable());
            EXPECT_EQ(box->GetCaptionBox()->GetText(), "Title");
            const guiDisplayBox& text = *box->GetTextBox();
            EXPECT_EQ(text.GetDisplay(), "<text color 1 0 0 1>Error</text><text>ok</text>");
            EXPECT_EQ(Run(text, 0).GetColor().GetARGB(), 0xFFFF0000u);
            EXPECT_EQ(Run(text, 1).GetColor().GetARGB(), 0xFFFFFFFFu);
            EXPECT_EQ(Run(text, 1).GetFont(), "System");
            // Flags 6 ask for Yes (4) and Cancel (2), so those two are shown and Ok and No hidden.
            guiButton* yes = box->GetButton(guiMessageBox::kYes);
            guiButton* cancel = box->GetButton(guiMessageBox::kCancel);
            // Shown buttons stand 60 pixels apart, centred on x 100: with two, 100 - 30 = 70 and
            // 130.
            EXPECT_EQ(At(yes), (gui::Point{70, 110}));
            EXPECT_EQ(At(cancel), (gui::Point{130, 110}));
            EXPECT_TRUE(yes->IsVisible() && cancel->IsVisible());
            EXPECT_FALSE(box->GetButton(guiMessageBox::kOk)->IsVisible());
            EXPECT_FALSE(box->GetButton(guiMessageBox::kNo)->IsVisible());
            ClickButton(yes);
        }
        return call < 20;
    };
    // Clicking Yes on the third frame makes MessageBox return its flag, 4.
    EXPECT_EQ(Gui().MessageBox("<text color 1 0 0 1>Error</text><text>ok</text>", "Title", 6), 4);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsVisible());
    // The click went in before the third frame's update, which closed the box.
    EXPECT_EQ(calls, 3);
}

// One run per bool: false uses the built-in box, true the loaded one.
INSTANTIATE_TEST_SUITE_P(BuiltInAndLoaded, MessageBoxKinds, ::testing::Bool());

// One button-row case: buttons removed from the layout by name, the flags passed to MessageBox,
// and the expected row, whose first entry is also the button clicked and the expected answer.
struct RowCase
{
    const char* name;
    std::vector<const char*> dropped; // buttons the layout lacks
    int flags;
    std::vector<std::pair<int, int>> row; // the shown buttons' flags and x, in row order
};

class MessageBoxRow : public MessageBoxRun, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(MessageBoxRow, ShowsTheChosenButtonsCentredAndTheFirstClickAnswers)
{
    const RowCase& c = GetParam();
    // Each named button sits inside a caption, so removing the button's parent from the box takes
    // the button out of the layout.
    WriteBoxLayout([&](guiMessageBox& box) {
        for (const char* name : c.dropped)
            box.RemoveChild(box.FindByName(name)->GetParent());
    });
    Gui().CreateMessageBox("common\\messagebox.qwb");
    script = [&](int call) {
        if (call == 3) {
            guiMessageBox* box = Gui().GetMessageBox();
            // A button the layout lacks comes back null and must not appear in the row; a present
            // one is visible only if the row lists it, at its x and y 110.
            for (const int flag : {1, 2, 4, 8}) {
                guiButton* button = box->GetButton(flag);
                const auto shown = std::find_if(c.row.begin(), c.row.end(), [&](auto& e) { return e.first == flag; });
                if (!button) {
                    EXPECT_EQ(shown, c.row.end()) << flag;
                    continue;
                }
                EXPECT_EQ(button->IsVisible(), shown != c.row.end()) << flag;
                if (shown != c.row.end()) {
                    EXPECT_EQ(At(button), (gui::Point{shown->second, 110})) << flag;
                }
            }
            // The first listed button is clicked, so MessageBox must return its flag.
            ClickButton(box->GetButton(c.row.front().first));
        }
        return call < 20;
    };
    EXPECT_EQ(Gui().MessageBox("question", "caption", c.flags), c.row.front().first);
}

// Flags 0 still show Ok alone; all four go in the order Ok, Yes, No, Cancel at 10, 70, 130, 190;
// flags 3 ask for Ok and Cancel, which the layout lacks, so Yes alone shows, centred at 100, and
// answers 4.
INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxRow,
    ::testing::Values(RowCase{"OkAlone", {}, 1, {{1, 100}}}, RowCase{"NoneChosenShowsOk", {}, 0, {{1, 100}}},
                      RowCase{"AllFourInRowOrder", {}, 15, {{1, 10}, {4, 70}, {8, 130}, {2, 190}}},
                      RowCase{"YesNo", {}, 12, {{4, 70}, {8, 130}}},
                      RowCase{"LackingOkShowsTheFirstThereIs", {"ok button", "cancel button"}, 3, {{4, 100}}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST_F(MessageBoxRun, ALayoutWithoutButtonsAnswersZeroAtOnceWithOneLine)
{
    // Every button is removed, so there is nothing the box could be answered with.
    WriteBoxLayout([](guiMessageBox& box) {
        for (const char* name : {"ok button", "cancel button", "yes button", "no button"})
            box.RemoveChild(box.FindByName(name)->GetParent());
    });
    Gui().CreateMessageBox("common\\messagebox.qwb");
    // The capture collects diagnostics written during MessageBox: one line, naming the missing
    // button, with no frame run at all.
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(Gui().MessageBox("stuck", "caption", 1), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1);
    EXPECT_NE(capture.output.find("no button"), std::string::npos);
}

TEST_F(MessageBoxRun, APlainTextBecomesOneRunAndATaggedOneIsUsedAsItIs)
{
    // A box made directly, without the manager or any layout.
    guiMessageBox box;
    // Text without a tag is wrapped in one run; text holding a tag is kept unchanged, plain words
    // before the tag included.
    box.SetText("plain");
    EXPECT_EQ(box.GetTextBox()->GetDisplay(), "<text>plain</text>");
    box.SetText("x <text color 0 1 0 1>green</text>");
    EXPECT_EQ(box.GetTextBox()->GetDisplay(), "x <text color 0 1 0 1>green</text>");
    // The default buttons are white, fainter when idle or disabled.
    const guiButton* ok = box.GetButton(guiMessageBox::kOk);
    // Expected alpha of the foreground colour for state images 0 to 3, in GetStateImage's
    // numbering.
    const float alphas[4] = {0.5f, 0.7f, 1.0f, 0.25f};
    for (int state = 0; state < 4; ++state) {
        const qwColor color = ok->GetStateImage(state)._ForeColor;
        // Only the RGB bits are compared, so white is checked apart from alpha.
        EXPECT_EQ(color.GetARGB() & 0xFFFFFFu, 0xFFFFFFu) << state;
        EXPECT_FLOAT_EQ(color.a, alphas[state]) << state;
    }
    // The button's parent is the caption that carries its label.
    auto* label = static_cast<guiCaption*>(ok->GetParent());
    EXPECT_EQ(label->GetText()->GetText(), "Ok");
}

TEST_F(MessageBoxRun, DraggingTheBoxByItsBackgroundMovesIt)
{
    // The moves carry the buttons the mouse device reports.
    auto* devices = new qwInputManager();
    auto backend = std::make_unique<bftest::FakeInputBackend>();
    bftest::FakeInputBackend* mouse = backend.get();
    devices->SetBackend(std::move(backend));
    // The input manager is given the fake backend before Initialize, whose mouse state the script
    // then sets by hand.
    ASSERT_TRUE(devices->Initialize(""));
    guiMessageBox* box = nullptr;
    script = [&](int call) {
        box = Gui().GetMessageBox();
        if (call == 3) {
            // The fake device reports the button held from the press on, so the later move is seen
            // as a drag.
            mouse->mouseState.buttons[0] = true;
            Inject(280, 370, {true}); // the background strip under the buttons
        }
        // On call 4 the cursor moves by (30, 20) with no button message.
        if (call == 4)
            Inject(310, 390, {});
        if (call == 5) {
            // Device button and injected message are both released on call 5, ending the drag.
            mouse->mouseState.buttons[0] = false;
            Inject(310, 390, {false});
        }
        if (call == 7) {
            // The built-in box starts at (275, 225), so a drag of (30, 20) leaves it at (305,
            // 245); call 7 gives the updates after the release time to settle.
            EXPECT_EQ(box->GetPosition(), guiCoord(305, 245));
            ClickButton(box->GetButton(guiMessageBox::kOk));
        }
        return call < 20;
    };
    EXPECT_EQ(Gui().MessageBox("drag me", "caption", 1), 1);
    // The input manager is deleted only after the modal run has ended.
    delete devices;
}

// A child that notes its own death.
class Mortal : public guiPlaceholder
{
public:
    // A 1x1 placeholder that sets the flag through the pointer when destroyed; the flag must
    // outlive it.
    explicit Mortal(bool* died) : guiPlaceholder(guiCoord(0, 0), guiCoord(1, 1)), died_(died) {}
    ~Mortal() override { *died_ = true; }

private:
    bool* died_;
};

TEST_F(MessageBoxRun, ANewBoxReplacesTheOldOneWhichGoesAtTheNextUpdate)
{
    WriteBoxLayout();
    Gui().CreateMessageBox("common\\messagebox.qwb");
    guiMessageBox* first = Gui().GetMessageBox();
    ASSERT_NE(first, nullptr);
    bool died = false;
    // The child dies with the first box, so the flag tells when that box is destroyed.
    first->AddChild(new Mortal(&died));
    Gui().CreateMessageBox("common\\messagebox.qwb");
    guiMessageBox* second = Gui().GetMessageBox();
    EXPECT_NE(second, first);
    // Replacing the box does not destroy the old one at once.
    EXPECT_FALSE(died);
    script = [&](int call) {
        // The second frame's script runs after the first frame's update, which has destroyed the
        // old box by then.
        if (call == 2) {
            EXPECT_TRUE(died);
        }
        if (call == 3) {
            EXPECT_TRUE(second->IsVisible());
            ClickButton(second->GetButton(guiMessageBox::kOk));
        }
        return call < 20;
    };
    EXPECT_EQ(Gui().MessageBox("second", "caption", 1), 1);
    // The manager finds the new box under the name "message box".
    EXPECT_EQ(Gui().FindWindow("message box"), second);
}

// A window whose update passes are counted while they run.
class Poster : public guiWindow
{
public:
    Poster() : guiWindow("poster", guiCoord(0, 0), guiCoord(100, 100), 9) {}
    // s_Depth is above zero only while some Poster's update pass is running, from BeginUpdate to
    // EndUpdate; it is shared by every Poster.
    void BeginUpdate(gui::UpdateContext& context) override
    {
        ++s_Depth;
        guiWindow::BeginUpdate(context);
    }
    void EndUpdate(gui::UpdateContext& context) override
    {
        guiWindow::EndUpdate(context);
        --s_Depth;
    }
    static inline int s_Depth = 0;
};

TEST_F(MessageBoxRun, APostedMessageOpensAtTheNextUpdateOnceItsWindowWasShownAndUpdated)
{
    auto* poster = new Poster();
    scene.AddWindow(poster);
    // The window is closed before it posts, so its message waits.
    Gui().CloseWindow(poster, 0);
    poster->PostMessageBox("posted <text>now</text>", "Notice");
    // Three updates with the window closed run no modal frame and create no box.
    for (int i = 0; i < 3; ++i) {
        Gui().Update(0.01f);
        scene.RunFrames(1);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Gui().FindWindow("message box"), nullptr);

    // Showing the window and one update still open nothing; after a scene frame the message is
    // due.
    Gui().ShowWindow(poster);
    Gui().Update(0.01f);
    EXPECT_EQ(calls, 0);
    scene.RunFrames(1);
    EXPECT_TRUE(poster->IsMessageDue());
    int depthAtStart = -1;
    script = [&](int call) {
        guiMessageBox* box = Gui().GetMessageBox();
        if (call == 1) {
            depthAtStart = Poster::s_Depth;
            EXPECT_EQ(box->GetCaptionBox()->GetText(), "Notice");
            EXPECT_EQ(box->GetTextBox()->GetDisplay(), "posted <text>now</text>");
            EXPECT_FALSE(box->GetButton(guiMessageBox::kCancel)->IsVisible());
        }
        if (call == 3)
            ClickButton(box->GetButton(guiMessageBox::kOk));
        return call < 20;
    };
    // This update opens the box; since the depth on its first frame is 0, the box is run outside
    // any Poster's update pass.
    Gui().Update(0.01f);
    EXPECT_EQ(depthAtStart, 0);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(poster->IsMessageDue());
    // Opened once.
    Gui().Update(0.01f);
    EXPECT_EQ(calls, 3);
}

TEST_F(MessageBoxRun, MessagesOfSeveralWindowsOpenInPostingOrder)
{
    std::vector<std::string> shown;
    auto* a = new Poster();
    auto* b = new Poster();
    scene.AddWindow(a);
    scene.AddWindow(b);
    // b posts before a, so b's message comes first although a was added to the scene first.
    b->PostMessageBox("first", "b");
    a->PostMessageBox("second", "a");
    scene.RunFrames(1);
    script = [&](int call) {
        guiMessageBox* box = Gui().GetMessageBox();
        // A box is recorded and answered once, on the first frame it is visible with a caption not
        // yet recorded.
        if (box->IsVisible() && (shown.empty() || shown.back() != box->GetCaptionBox()->GetText())) {
            shown.push_back(box->GetCaptionBox()->GetText());
            ClickButton(box->GetButton(guiMessageBox::kOk));
        }
        return call < 40;
    };
    Gui().Update(0.01f);
    // Both boxes open from the one Update call, b's first.
    EXPECT_EQ(shown, (std::vector<std::string>{"b", "a"}));
}

// A second message asked from inside the first one's modal frame (as a timed action's handler or a
// posted message would) waits for the first to close; each caller gets the answer of its own click.
TEST_F(MessageBoxRun, AMessageAskedWhileTheBoxIsUpWaitsAndEachCallerGetsItsOwnAnswer)
{
    std::vector<std::string> shown;
    std::int32_t inner = -1;
    int seenAt = 0;
    auto* poster = new Poster();
    scene.AddWindow(poster);
    script = [&](int call) {
        guiMessageBox* box = Gui().GetMessageBox();
        // On the second frame the script itself asks a nested MessageBox; it returns only after
        // its own modal run, whose frames reach this script as calls 3 and on.
        if (call == 2) {
            // Falls due in the next frame, while the box is up.
            poster->PostMessageBox("posted", "third");
            inner = Gui().MessageBox("second", "second", guiMessageBox::kYes | guiMessageBox::kNo);
            return true;
        }
        // The caption of the box that is up now, which picks the button to click.
        const std::string caption = box->GetCaptionBox()->GetText();
        if (box->IsVisible() && (shown.empty() || shown.back() != caption)) {
            shown.push_back(caption);
            seenAt = call;
        }
        // Once the box has been laid out as it now is; the first box has only Ok, the second only
        // Yes and No.
        if (call >= 3 && call == seenAt + 2) {
            EXPECT_TRUE(Gui().GetModalWindow() == box);
            // The box captioned "second" is answered No, any other Ok, so inner must hold kNo.
            ClickButton(box->GetButton(caption == "second" ? guiMessageBox::kNo : guiMessageBox::kOk));
        }
        return call < 60;
    };
    // The outer call returns Ok only after both the nested box and the posted one have closed.
    EXPECT_EQ(Gui().MessageBox("first", "first", guiMessageBox::kOk), guiMessageBox::kOk);
    EXPECT_EQ(inner, guiMessageBox::kNo);
    // The posted message fell due while the box was up and waited for both to close.
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(Gui().GetMessageBox()->IsVisible());
}

} // namespace
