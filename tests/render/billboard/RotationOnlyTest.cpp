// Rotation-only billboards and meshes on the recording null device: the view's translation is
// zeroed around their own draw and the full view is set back; blended, sorted subsets of a
// rotation-only mesh leave for the transparent pass, which draws them later with the full view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/QM_File.h"
#include "render/billboard/qwRotationOnlyBillboard.h"
#include "render/billboard/qwRotationOnlyMesh.h"
#include "render/scene/qwSceneContexts.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/render/mesh/MeshFixtures.h"
#include "tests/support/TempDir.h"

namespace {

const char* const kFullView = "SetTransform 2 1 0 0 0 0 1 0 0 0 0 1 0 5 -7 9 1";

class RotationOnlyTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        Device()->SetTransform(gfx::ts::View, math::Translation(5, -7, 9));
    }
    void TearDown() override
    {
        for (qw3DObject* o : made)
            o->Release();
        made.clear();
        NullGraphicsTest::TearDown();
    }
    template <class T> T* Created(T* object)
    {
        object->Retain();
        object->CreateTree();
        made.push_back(object);
        return object;
    }
    // The panel quad of the mesh fixtures, half transparent when asked (a blended, sorted subset).
    std::unique_ptr<QM_File> WritePanel(bool transparent)
    {
        std::vector<std::unique_ptr<QM_Object>> objects;
        objects.push_back(bftest::MakeQuad({}));
        bftest::MaterialOptions m;
        if (transparent)
            m.edit = [](QM_Material& mat) { mat.transparency = 0.5f; };
        std::vector<std::unique_ptr<QM_Material>> materials;
        materials.push_back(bftest::MakeQuadMaterial(m));
        auto file = bftest::SaveAndLoad(Path(), std::move(objects), std::move(materials));
        EXPECT_TRUE(file);
        return file;
    }
    std::string Path() const { return (dir.Path() / "sky.qmf").string(); }
    // The operations of interest in call order.
    std::vector<std::string> ViewsAndDraws() const
    {
        std::vector<std::string> out;
        for (const gfx::CallRecord& r : Log().Records())
            if ((r.op == gfx::Op::SetTransform && r.text.rfind("SetTransform 2 ", 0) == 0) ||
                r.op == gfx::Op::DrawPrimitive || r.op == gfx::Op::DrawIndexedPrimitive)
                out.push_back(r.op == gfx::Op::SetTransform ? r.text : "draw");
        return out;
    }
    math::Matrix CurrentView() const
    {
        math::Matrix view;
        Device()->GetTransform(gfx::ts::View, &view);
        return view;
    }

    bftest::TempDir dir;
    std::vector<qw3DObject*> made;
};

TEST_F(RotationOnlyTest, BillboardDrawsWithoutTheViewsTranslationAndSetsTheFullViewBack)
{
    auto* b = Created(new qwRotationOnlyBillboard);
    qwRenderContext ctx{Device(), manager.get()};
    ClearLog();
    EXPECT_TRUE(b->Render(ctx));
    EXPECT_EQ(ViewsAndDraws(), (std::vector<std::string>{"SetTransform 2 identity", "draw", kFullView}));
    EXPECT_EQ(CurrentView(), math::Translation(5, -7, 9));
}

TEST_F(RotationOnlyTest, MeshFromAFileNameOrALoadedFileDrawsItsOpaqueSubsetsWithoutTheTranslation)
{
    const std::unique_ptr<QM_File> file = WritePanel(false);
    qwRotationOnlyMesh* byName = Created(new qwRotationOnlyMesh(Path()));
    qwRotationOnlyMesh* byIndex = Created(new qwRotationOnlyMesh(file.get(), 0));
    qwRenderContext ctx{Device(), manager.get()};
    for (qwRotationOnlyMesh* mesh : {byName, byIndex}) {
        ASSERT_EQ(mesh->GetSubsetCount(), 1);
        ClearLog();
        EXPECT_TRUE(mesh->Render(ctx));
        EXPECT_EQ(ViewsAndDraws(), (std::vector<std::string>{"SetTransform 2 identity", "draw", kFullView}));
    }
}

// Which way it goes: the subset is queued during the rotation-only draw and drawn by the frame's
// transparent pass with the full view, so it does not follow the camera. The world's sky keeps
// its materials out of the sorted pass for that reason.
TEST_F(RotationOnlyTest, BlendedSortedSubsetsAreDrawnLaterByTheTransparentPassWithTheFullView)
{
    const std::unique_ptr<QM_File> file = WritePanel(true);
    qwRotationOnlyMesh* mesh = Created(new qwRotationOnlyMesh(file.get(), 0));
    qwRenderContext ctx{Device(), manager.get()};
    ClearLog();
    mesh->Render(ctx);
    EXPECT_EQ(ViewsAndDraws(), (std::vector<std::string>{"SetTransform 2 identity", kFullView}));
    EXPECT_EQ(manager->GetTransparentSubsetCount(), 1u);
    ClearLog();
    manager->RenderTransparentTriangles();
    EXPECT_EQ(ViewsAndDraws(), (std::vector<std::string>{"draw"}));
    EXPECT_EQ(CurrentView(), math::Translation(5, -7, 9));
}

} // namespace
