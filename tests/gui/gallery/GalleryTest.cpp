// The gallery's committed layouts: what the gallery program writes today, valid for the layout
// tool in both forms, and loading in both forms with an instance of every kind that layout files
// can create, each of which draws on the null device.

#include "gui/core/guiCreator.h"
#include "gui/manager/guiManager.h"
#include "tests/gui/gallery/GalleryTestUtil.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/heap/HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace gallerytest;

TEST(GalleryLayout, TheCommittedFilesAreWhatTheGalleryProgramWrites)
{
    // The gallery program writes its layouts into a temporary folder; each one is compared with
    // the committed copy under LayoutDir.
    bftest::TempDir dir;
    const bftest::ToolRun run =
        bftest::RunTool("BF_GUI_GALLERY", {"--write-layout", dir.Str()}, bftest::ToolErrors::Merge);
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* file : {"gallery.qwb", bftest::kGalleryPanelFile}) {
        const std::string committed = bftest::ReadFileText(LayoutDir() + "/" + file);
        // Without this check, a committed file that reads as empty would match an empty fresh
        // file.
        EXPECT_FALSE(committed.empty()) << file;
        // The comparison goes through EXPECT_TRUE, so a mismatch prints only the file name and the
        // hint, not both files.
        EXPECT_TRUE(bftest::ReadFileText(dir.Path() / file) == committed)
            << file << " differs from a fresh run: run gui_gallery --write-layout tests/gui/data";
    }
}

TEST(GalleryLayout, ShowsEveryKindALayoutFileCanCreate)
{
    // The type of every creator in the text registry. Several words naming the same type collapse
    // into one entry of the set.
    std::set<const qwTypeRecord*> creatable;
    for (const auto& [word, creator] : gui::GetTextRegistry())
        creatable.insert(&creator->GetTypeRecord());
    const std::vector<const qwTypeRecord*> kinds = bftest::GalleryKinds();
    EXPECT_EQ(kinds.size(), 25u);
    // Set equality means the gallery shows no kind that cannot be created and lacks none that can.
    EXPECT_EQ(std::set<const qwTypeRecord*>(kinds.begin(), kinds.end()), creatable);
}

class GalleryForms : public ::testing::TestWithParam<bool>
{
};

TEST_P(GalleryForms, ValidateWithEveryReferencedFileFound)
{
    std::vector<std::string> args;
    // Every gallery folder is passed as a root, so the files that the layout references can be
    // found; any warning in the merged output fails the test.
    for (const std::string& folder : SearchPaths::Folders())
        args.insert(args.end(), {"--root", folder});
    args.insert(args.end(), {"validate", GalleryFile(GetParam())});
    const bftest::ToolRun run = bftest::RunTool("BF_QWBTOOL", args, bftest::ToolErrors::Merge);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("warning"), std::string::npos) << run.out;
}

// What a load writes back is the committed file, byte for byte; the binary copy is converted as
// the build made it, resolving no files.
TEST_P(GalleryForms, ARoundTripThroughTheLayoutToolIsByteIdentical)
{
    bftest::TempDir dir;
    std::vector<std::string> args;
    // Only the text form gets roots; the binary form converts with none.
    if (!GetParam())
        for (const std::string& folder : SearchPaths::Folders())
            args.insert(args.end(), {"--root", folder});
    const std::string out = (dir.Path() / "gallery.qwb").string();
    // The text file is converted to text and the binary file to binary, and the output must equal
    // the input byte for byte.
    args.insert(args.end(), {GetParam() ? "to-binary" : "to-text", GalleryFile(GetParam()), out});
    const bftest::ToolRun run = bftest::RunTool("BF_QWBTOOL", args, bftest::ToolErrors::Merge);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(bftest::ReadFileText(out) == bftest::ReadFileText(GalleryFile(GetParam())));
}

TEST_P(GalleryForms, LoadWithAnInstanceOfEveryKindEachOfWhichDraws)
{
    bftest::GuiScene scene;
    ASSERT_TRUE(scene.StartNull());
    SearchPaths paths;
    scene.Gui().Initialize();
    guiWindow* window = ReadGallery(GetParam());
    ASSERT_NE(window, nullptr);
    bftest::FillGallery(*window);
    scene.AddWindow(window);
    scene.RunFrames(3);

    std::vector<guiGlyph*> all;
    // Walk also descends into the widgets that decorators wrap, so a kind present only inside a
    // decorator still counts.
    Walk(*window, all);
    std::set<const qwTypeRecord*> present;
    for (const guiGlyph* glyph : all)
        present.insert(&glyph->GetTypeRecord());
    const std::vector<const qwTypeRecord*> kinds = bftest::GalleryKinds();
    for (const qwTypeRecord* kind : kinds) {
        EXPECT_TRUE(present.count(kind)) << kind->GetName();
        guiGlyph* instance = bftest::FindGalleryInstance(*window, *kind);
        ASSERT_NE(instance, nullptr) << kind->GetName();
        // The instance must be exactly this kind, not some other kind that only derives from it.
        EXPECT_EQ(&instance->GetTypeRecord(), kind) << bftest::GalleryName(*kind);
    }

    // Each instance draws, itself or through what it holds: hiding it takes draws away.
    const auto draws = [&] {
        scene.Log().Clear();
        scene.RunFrames(1);
        return scene.Log().Count(gfx::Op::DrawIndexedPrimitive);
    };
    const std::size_t full = draws();
    for (const qwTypeRecord* kind : kinds) {
        guiGlyph* instance = bftest::FindGalleryInstance(*window, *kind);
        Show(*instance, false);
        // The count must be strictly lower, so hiding the instance removes at least one draw.
        EXPECT_LT(draws(), full) << bftest::GalleryName(*kind);
        // The instance is shown again before the next kind, so each count differs from full only
        // by that one instance.
        Show(*instance, true);
    }
    // Once every instance has been shown again, the count returns to full.
    EXPECT_EQ(draws(), full);
}

// A frame in which nothing changed allocates nothing, whatever kinds the window holds.
TEST(GalleryFrames, ASteadyFrameAllocatesNothing)
{
    bftest::GuiScene scene;
    ASSERT_TRUE(scene.StartNull());
    SearchPaths paths;
    scene.Gui().Initialize();
    guiWindow* window = ReadGallery(false);
    ASSERT_NE(window, nullptr);
    bftest::FillGallery(*window);
    scene.AddWindow(window);
    // Logging is off, so no log entries are recorded in the counted frames.
    scene.Log().SetEnabled(false);
    // Five frames run before counting starts, so work done only by the first frames falls outside
    // the count.
    for (int i = 0; i < 5; ++i) {
        scene.Gui().Update(0.01f);
        scene.RunFrames(1);
    }
    bftest::HeapCounter::Start();
    for (int i = 0; i < 3; ++i) {
        scene.Gui().Update(0.01f);
        scene.RunFrames(1);
    }
    // Stop returns the number of allocations made since Start; a steady frame must make none.
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
}

// false gives the Text form and true gives the Binary form, each with its own readable test name.
INSTANTIATE_TEST_SUITE_P(TextAndBinary, GalleryForms, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Binary") : std::string("Text"); });

} // namespace
