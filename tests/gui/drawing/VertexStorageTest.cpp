// The draw observer of the GUI's vertex storage: told of every draw a frame makes, in draw order,
// with the glyph's own storage, material and counts, and of nothing once it is taken away.

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiText.h"
#include "gui/drawing/guiVertexStorage.h"
#include "tests/gui/drawing/DrawingTestUtil.h"

#include <vector>

namespace {

// One observer call as it was recorded; the storage and material pointers are compared by identity
// with the glyphs' own objects, not by value.
struct Seen
{
    const guiVertexStorage* storage;
    const qwMaterial* material;
    std::uint32_t vertices, triangles;
    bool noLastPixel;
};

// The context must be the std::vector<Seen>* that was given to SetDrawObserver. Each call appends
// one entry, so the entry order is the call order.
void Note(void* context, const guiVertexStorage& storage, const qwMaterial& material, std::uint32_t vertices,
          std::uint32_t triangles, bool noLastPixel)
{
    static_cast<std::vector<Seen>*>(context)->push_back({&storage, &material, vertices, triangles, noLastPixel});
}

class VertexStorage : public bftest::DrawingTest
{
protected:
    // Clears the observer even when a failed assertion ends the test early, so Note is never left
    // pointing at a vector that no longer exists.
    void TearDown() override { guiVertexStorage::SetDrawObserver(nullptr, nullptr); }
};

TEST_F(VertexStorage, TheObserverSeesEveryDrawOfAFrameInOrder)
{
    guiImageParams picture;
    picture._Size = guiCoord(32, 32);
    auto* image = new guiImage(picture);
    window->AddChild(image);
    guiTextParams words;
    words._Text = "abc";
    words._Position = guiCoord(100, 100);
    auto* text = new guiText(words);
    window->AddChild(text);
    auto* lines = new guiLines(2, 1.0f);
    lines->AddSegment(guiCoord(0, 200), guiCoord(100, 200));
    lines->AddSegment(guiCoord(0, 210), guiCoord(100, 210));
    window->AddChild(lines);
    // This first frame runs before any observer is set, so only the draws of the second frame are
    // recorded.
    scene.RunFrames(1);

    std::vector<Seen> seen;
    guiVertexStorage::SetDrawObserver(Note, &seen);
    // The log is cleared so that its DrawIndexedPrimitive count covers only the observed frame,
    // the same frame as the seen entries.
    scene.Log().Clear();
    scene.RunFrames(1);
    // Three draws, one per child, in the order the children were added: image, text, lines.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.size(), scene.Log().Count(gfx::Op::DrawIndexedPrimitive));
    EXPECT_EQ(seen[0].storage, &image->GetStorage());
    EXPECT_EQ(seen[0].material, &image->GetMaterial());
    EXPECT_EQ(seen[0].triangles, 2u);
    EXPECT_EQ(seen[1].storage, &text->GetStorage());
    // "abc" has three characters, so 12 vertices and 6 triangles means 4 vertices and 2 triangles
    // per character.
    EXPECT_EQ(seen[1].vertices, 12u);
    EXPECT_EQ(seen[1].triangles, 6u);
    EXPECT_FALSE(seen[1].noLastPixel);
    // The lines glyph is itself the vertex storage, so the pointer is compared through a cast.
    EXPECT_EQ(seen[2].storage, static_cast<const guiVertexStorage*>(lines));
    // Two segments give 4 triangles, two per segment; only the lines draw sets noLastPixel.
    EXPECT_EQ(seen[2].triangles, 4u);
    EXPECT_TRUE(seen[2].noLastPixel);

    // With the observer removed, one more frame must add nothing to seen.
    guiVertexStorage::SetDrawObserver(nullptr, nullptr);
    scene.RunFrames(1);
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
