// The GUI's fixed-name pictures in the generated data tree: the game started on a copy of it finds
// its cursor at the data root, draws it, and has nothing to say about any GUI picture.

#include "tests/app/AppHarness.h"

#include "gui/drawing/guiImage.h"
#include "gui/widgets/guiCursor.h"
#include "services/base/qwDiagnostics.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace bftest {
namespace {

namespace fs = std::filesystem;

class AppGuiAssets : public AppHarness
{
};

TEST_F(AppGuiAssets, TheCursorLoadsFromTheDataRootAndDraws)
{
    const char* tree = std::getenv("BF_GAME_DIR");
    ASSERT_NE(tree, nullptr);
    fs::copy(tree, dir.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    qw::DiagnosticsCapture capture;
    InitApp();
    guiCursor* cursor = managers->gui.GetCursor();
    ASSERT_TRUE(cursor && cursor->GetImage());
    EXPECT_EQ(cursor->GetImage()->GetTextureSize(), (gui::Point{32, 32}));
    EXPECT_EQ(cursor->GetImage()->ToPixels(cursor->GetImage()->GetSize()), (gui::Point{32, 32}));
    FinishSplash();
    FrameAfter(0.1);
    const gui::Rect drawn = cursor->GetImage()->GetDrawnRect();
    EXPECT_EQ(drawn.right - drawn.left, 32);
    EXPECT_EQ(drawn.bottom - drawn.top, 32);
    EXPECT_TRUE(app->Shutdown());

    std::istringstream lines(capture.output);
    for (std::string line; std::getline(lines, line);)
        for (const char* asset : {"Cursor.tga", "UI_Scroll", "Icon_Plus", "Icon_Minus", "button_click"})
            EXPECT_EQ(line.find(asset), std::string::npos) << line;
}

} // namespace
} // namespace bftest
