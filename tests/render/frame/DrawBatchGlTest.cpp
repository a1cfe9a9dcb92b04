// Draws merged by the frame's draw batch on the headless OpenGL device: a wall of small lit boxes
// in several tints, turned and scaled, with a blended pane among them, reads back the same with
// merging on and off while the device makes far fewer draws; a box whose vertices are rewritten
// shows its new shape; a second frame of a still scene draws its merged runs from where the first
// placed them; the models of one mesh merge from one copy of its vertices. Props of one model, each
// a root of its own and shaded by its own ambient, draw as one run per material across the roots and
// keep their colours; a prop moved or taken away is no longer drawn where it stood; props that come
// into view once the level is prepared allocate nothing; an opaque piece does not draw ahead of a
// blended pane that came before it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DriverCall.h"
#include "render/frame/qwDrawBatch.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwModel.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qwCamera.h"
#include "render/textures/qwTextureCache.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "tests/support/heap/HeapCounter.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr std::uint32_t kFormat = 0x12; // position and normal

struct Vertex
{
    float p[3], n[3];
};

// A box of half size h: four vertices per face with the face's normal (drawn without culling, so
// the winding does not matter).
std::vector<Vertex> Box(float h)
{
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    std::vector<Vertex> v;
    for (const auto& n : normals) {
        // Two axes across the face: the normal's axes turned round, and their cross product.
        const float a[3] = {n[1], n[2], n[0]};
        const float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        for (const auto& c : corners) {
            Vertex x{};
            for (int k = 0; k < 3; ++k) {
                x.p[k] = h * (n[k] + c[0] * a[k] + c[1] * b[k]);
                x.n[k] = n[k];
            }
            v.push_back(x);
        }
    }
    return v;
}

const std::vector<std::uint16_t>& BoxIndices()
{
    static const std::vector<std::uint16_t> indices = [] {
        std::vector<std::uint16_t> i;
        for (std::uint16_t f = 0; f < 6; ++f)
            i.insert(i.end(), {std::uint16_t(4 * f), std::uint16_t(4 * f + 1), std::uint16_t(4 * f + 2),
                               std::uint16_t(4 * f), std::uint16_t(4 * f + 2), std::uint16_t(4 * f + 3)});
        return i;
    }();
    return indices;
}

// A graphics manager on the headless device, and frames drawn with merging on or off.
class BatchGlBase : public bftest::HeadlessGlTest
{
protected:
    void SetUp() override
    {
        HeadlessGlTest::SetUp();
        if (IsSkipped())
            return;
        manager = std::make_unique<qwGraphicsManager>();
        ASSERT_TRUE(manager->Initialize(&host, nullptr, nullptr, false));
        manager->GetDevice()->GetTestControl()->Log().SetEnabled(false);
    }
    void TearDown() override
    {
        manager.reset();
        HeadlessGlTest::TearDown();
    }

    struct Drawn
    {
        std::vector<std::uint8_t> pixels;
        std::uint64_t draws = 0;
    };
    // allocations, when given: the heap allocations the frame's update and drawing made, those the
    // GL driver makes as it draws left out.
    Drawn Frame(bool merging, std::size_t* allocations = nullptr)
    {
        manager->GetDrawBatch().SetEnabled(merging);
        gfx::TestControl* control = manager->GetDevice()->GetTestControl();
        const std::uint64_t before = control->DrawCalls();
        if (allocations)
            bftest::HeapCounter::Start(&gfx::InDriverCall);
        manager->UpdateScene(0.0f);
        EXPECT_EQ(manager->Render(), gfx::Ok);
        if (allocations)
            *allocations = bftest::HeapCounter::Stop();
        Drawn d;
        d.draws = control->DrawCalls() - before;
        EXPECT_EQ(manager->GetDevice()->ReadBackBuffer({0, 0, kWidth, kHeight}, d.pixels), gfx::Ok);
        return d;
    }
    // Pixels whose channels differ by more than 2 between two frames.
    static int Different(const Drawn& a, const Drawn& b)
    {
        int n = 0;
        for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i += 3)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > 2) {
                    ++n;
                    break;
                }
        return n;
    }
    static int Lit(const Drawn& d)
    {
        int n = 0;
        for (std::size_t i = 0; i < d.pixels.size(); i += 3)
            n += d.pixels[i] != 51 || d.pixels[i + 1] != 51 || d.pixels[i + 2] != 51;
        return n;
    }

    std::unique_ptr<qwGraphicsManager> manager;
};

class DrawBatchGl : public BatchGlBase
{
protected:
    void SetUp() override
    {
        BatchGlBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        root = new qwScene();
        root->AddObject(qwScene::MakeDefaultLight());
        const float tints[4][3] = {{0.8f, 0.3f, 0.2f}, {0.75f, 0.35f, 0.2f}, {0.6f, 0.6f, 0.55f}, {0.3f, 0.5f, 0.8f}};
        for (int i = 0; i < 24; ++i) {
            qwMesh* box = AddBox(1.0f);
            box->SetPosition({float(i % 6) * 2.5f - 6.25f, 58.0f + float(i / 6) * 2.5f - 3.75f, 0.0f});
            // Some turned about a slanted axis, some stretched: their normals turn and scale too.
            if (i % 5 == 1)
                box->SetOrientation(math::Quaternion{0.2f, 0.3f, 0.1f, 0.93f});
            math::Matrix local = box->GetLocalMatrix();
            if (i % 7 == 3) {
                for (int c = 0; c < 3; ++c)
                    local.m[0][c] *= 1.6f;
                box->SetLocalMatrix(local);
            }
            qwMaterial& m = box->GetSubset(0)->material;
            m.cull = false;
            const float* t = tints[i % 4 < 2 ? 0 : i % 4];
            m.SetDiffuse(t[0], t[1], t[2], 1.0f);
            m.SetAmbient(t[0], t[1], t[2], 1.0f);
            if (i == 13) {
                // A pane blended over what is behind it, in the middle of the run.
                m.blend = true;
                m.SetDiffuse(0.2f, 0.9f, 0.2f, 0.5f);
                m.SetAmbient(0.2f, 0.9f, 0.2f, 0.5f);
            }
            boxes.push_back(box);
        }
        manager->AddObject(root);
        manager->SetCameraPosition(0.0f, 60.0f, -40.0f);
        manager->SetCameraRotation(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        boxes.clear();
        BatchGlBase::TearDown();
    }

    qwMesh* AddBox(float half)
    {
        auto* box = new qwMesh(kFormat, 12, 24, 1);
        root->AddObject(box);
        const std::vector<Vertex> v = Box(half);
        box->SetSubsetVertices(v.data(), 0);
        box->SetSubsetIndices(BoxIndices().data(), 0);
        return box;
    }

    qwScene* root = nullptr;    // the render list's
    std::vector<qwMesh*> boxes; // the root's
};

TEST_F(DrawBatchGl, MergedDrawsShowTheSamePicture)
{
    const Drawn alone = Frame(false);
    const Drawn merged = Frame(true);
    ASSERT_GT(Lit(alone), 20000) << "the boxes fill much of the frame";
    EXPECT_LE(Different(alone, merged), 8);
    EXPECT_EQ(alone.draws, 24u);
    // The blended pane is a run of its own; the tinted boxes before and after it merge.
    EXPECT_LE(merged.draws, 4u);
    EXPECT_GE(manager->GetDrawBatch().MergedPieces(), 20u);
}

TEST_F(DrawBatchGl, ARewrittenPieceShowsItsNewShape)
{
    Frame(true);
    const std::vector<Vertex> small = Box(0.4f);
    boxes[8]->SetSubsetVertices(small.data(), 0);
    const Drawn merged = Frame(true);
    const Drawn alone = Frame(false);
    EXPECT_LE(Different(alone, merged), 8);
}

TEST_F(DrawBatchGl, AStillFrameDrawsItsRunsWhereTheFrameBeforePlacedThem)
{
    const Drawn first = Frame(true);
    const std::uint64_t kept = manager->GetDrawBatch().KeptDraws();
    const std::uint64_t merged = manager->GetDrawBatch().MergedDraws();
    const Drawn second = Frame(true);
    EXPECT_EQ(Different(first, second), 0);
    EXPECT_EQ(manager->GetDrawBatch().KeptDraws() - kept, manager->GetDrawBatch().MergedDraws() - merged);
    EXPECT_GT(manager->GetDrawBatch().MergedDraws(), merged);
    // Moved, a box is placed again.
    boxes[4]->SetPosition({0.0f, 50.0f, -2.0f});
    const std::uint64_t keptBefore = manager->GetDrawBatch().KeptDraws();
    const std::uint64_t mergedBefore = manager->GetDrawBatch().MergedDraws();
    Frame(true);
    EXPECT_LT(manager->GetDrawBatch().KeptDraws() - keptBefore, manager->GetDrawBatch().MergedDraws() - mergedBefore);
}

// A pose written again with what differs only by rounding (a body at rest re-reports its place a
// hair's breadth off, an orientation re-normalised) keeps its run where the frame before placed it:
// nothing is placed or sent again.
TEST_F(DrawBatchGl, APoseThatDiffersOnlyByRoundingIsKept)
{
    Frame(true);
    const Drawn first = Frame(true);
    const std::uint64_t kept = manager->GetDrawBatch().KeptDraws();
    const std::uint64_t merged = manager->GetDrawBatch().MergedDraws();
    for (int i : {2, 4, 9}) {
        const qwVector3 at = boxes[i]->GetPosition();
        boxes[i]->SetPosition({at.x + 2e-5f, at.y - 1e-5f, at.z + 3e-6f});
    }
    const math::Quaternion turn = boxes[6]->GetOrientation();
    const float tiny = 2e-6f; // radians: far under what any pixel shows
    boxes[6]->SetOrientation(math::Quaternion{turn.x + tiny * turn.w, turn.y, turn.z, turn.w - tiny * turn.x});
    const Drawn second = Frame(true);
    EXPECT_EQ(Different(first, second), 0);
    EXPECT_GT(manager->GetDrawBatch().MergedDraws(), merged);
    EXPECT_EQ(manager->GetDrawBatch().KeptDraws() - kept, manager->GetDrawBatch().MergedDraws() - merged)
        << "a run was placed and sent again for a pose that moved by rounding only";
}

// Models of one mesh take one copy of its vertices between them, made before they are first drawn,
// and the copy follows the mesh's vertices when they are written.
TEST_F(DrawBatchGl, ModelsOfOneMeshMergeFromOneCopy)
{
    qwMesh* mesh = boxes[0];
    std::vector<qwModel*> models;
    for (int i = 0; i < 4; ++i) {
        auto* model = new qwModel(mesh);
        root->AddObject(model);
        model->SetPosition({float(i) * 2.5f - 3.75f, 52.0f, -4.0f});
        models.push_back(model);
    }
    const std::shared_ptr<qwSubsetCopy> shared = mesh->GetSubset(0)->mergeCopy;
    ASSERT_NE(shared, nullptr);
    for (const qwModel* model : models)
        EXPECT_EQ(model->GetSubset(0)->mergeCopy, shared);
    const Drawn alone = Frame(false);
    const Drawn merged = Frame(true);
    EXPECT_LE(Different(alone, merged), 8);
    EXPECT_TRUE(shared->taken);
    for (const qwModel* model : models)
        EXPECT_EQ(model->GetSubset(0)->mergeCopy, shared);

    const std::vector<Vertex> small = Box(0.4f);
    mesh->SetSubsetVertices(small.data(), 0);
    const Drawn mergedSmall = Frame(true);
    const Drawn aloneSmall = Frame(false);
    EXPECT_GT(Different(merged, mergedSmall), 100) << "the models shrank with their mesh";
    EXPECT_LE(Different(aloneSmall, mergedSmall), 8);
    for (const qwModel* model : models)
        EXPECT_EQ(model->GetSubset(0)->mergeCopy, shared);
}

// Props as a level places them: models of one mesh, each a root of its own. The mesh has a body lit
// in one grey and shaded by each prop's own ambient, and a cab of another material on top.
class PropRootsGl : public BatchGlBase
{
protected:
    static constexpr int kProps = 8;

    void SetUp() override
    {
        BatchGlBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto* scene = new qwScene();
        scene->AddObject(qwScene::MakeDefaultLight());
        mesh = new qwMesh(kFormat, 12, 24, 2);
        scene->AddObject(mesh);
        const std::vector<Vertex> body = Box(1.0f);
        std::vector<Vertex> cab = Box(0.5f);
        for (Vertex& v : cab)
            v.p[1] += 1.4f;
        mesh->SetSubsetVertices(body.data(), 0);
        mesh->SetSubsetIndices(BoxIndices().data(), 0);
        mesh->SetSubsetVertices(cab.data(), 1);
        mesh->SetSubsetIndices(BoxIndices().data(), 1);
        // The mesh itself stands behind the camera, out of view.
        mesh->SetPosition({0.0f, 60.0f, -80.0f});
        for (int s = 0; s < 2; ++s)
            mesh->GetSubset(s)->material.cull = false;
        mesh->GetSubset(0)->material.SetDiffuse(0.5f, 0.5f, 0.5f, 1.0f);
        mesh->GetSubset(1)->material.SetEmissive(0.1f, 0.1f, 0.3f, 1.0f);
        manager->AddObject(scene);
        for (int i = 0; i < kProps; ++i) {
            auto* prop = new qwModel(mesh);
            manager->AddObject(prop);
            prop->SetPosition({float(i) * 2.5f - 8.75f, 60.0f, 0.0f});
            prop->GetSubset(0)->material.SetAmbient(kTints[i % 4][0], kTints[i % 4][1], kTints[i % 4][2], 1.0f);
            props.push_back(prop);
        }
        manager->SetAmbientLight(0.5f, 0.5f, 0.5f, 1.0f);
        manager->SetCameraPosition(0.0f, 60.0f, -40.0f);
        manager->SetCameraRotation(0.0f, 0.0f, 0.0f);
    }

    static constexpr float kTints[4][3] = {
        {0.9f, 0.2f, 0.1f}, {0.1f, 0.8f, 0.2f}, {0.2f, 0.3f, 0.9f}, {0.7f, 0.6f, 0.1f}};
    qwMesh* mesh = nullptr;      // the scene's
    std::vector<qwModel*> props; // the render list's
};

TEST_F(PropRootsGl, PropsOfOneModelDrawAsOneRunPerMaterialInTheirOwnColours)
{
    const Drawn alone = Frame(false);
    const Drawn merged = Frame(true);
    ASSERT_GT(Lit(alone), 8000) << "the props stand in view";
    EXPECT_EQ(alone.draws, 2u * kProps);
    // One draw for the bodies across the roots, one for the cabs.
    EXPECT_LE(merged.draws, 2u);
    EXPECT_LE(Different(alone, merged), 8);

    // The props' own ambient shows: all in the first prop's colour, the picture is another.
    for (qwModel* prop : props)
        prop->GetSubset(0)->material.SetAmbient(kTints[0][0], kTints[0][1], kTints[0][2], 1.0f);
    EXPECT_GT(Different(alone, Frame(false)), 2000);
}

TEST_F(PropRootsGl, AMovedOrRemovedPropIsDrawnOnlyWhereItNowStands)
{
    const Drawn first = Frame(true);
    const std::uint64_t kept = manager->GetDrawBatch().KeptDraws();
    const Drawn still = Frame(true);
    EXPECT_EQ(Different(first, still), 0);
    EXPECT_GT(manager->GetDrawBatch().KeptDraws(), kept) << "a still frame draws from where the one before placed";

    props[2]->SetPosition({-3.75f, 64.0f, 0.0f});
    ASSERT_TRUE(manager->RemoveObject(props[5]));
    const Drawn merged = Frame(true);
    const Drawn alone = Frame(false);
    EXPECT_GT(Different(first, alone), 1000) << "one prop moved up, another went";
    EXPECT_LE(Different(alone, merged), 8);
}

// A level's props once built and prepared, four times as many out of view as in it: a frame that
// brings them all into view draws them merged without allocating (what the GL driver makes as it
// draws aside), as does a frame that turns back to the first ones.
TEST_F(PropRootsGl, PropsComingIntoViewAfterTheLevelIsPreparedAllocateNothing)
{
    for (int i = 0; i < 4 * kProps; ++i) {
        auto* prop = new qwModel(mesh);
        manager->AddObject(prop);
        prop->SetPosition({100.0f + float(i % 16) * 2.5f - 18.75f, 60.0f + float(i / 16) * 3.5f, 0.0f});
        prop->GetSubset(0)->material.SetAmbient(kTints[i % 4][0], kTints[i % 4][1], kTints[i % 4][2], 1.0f);
    }
    manager->PreLoadResources(qwTextureCache::LastNumber());
    EXPECT_GE(manager->GetDrawBatch().RoomPieces(), std::size_t(2 * 5 * kProps)) << "every prop's two subsets";
    const Drawn first = Frame(true);
    ASSERT_GT(Lit(first), 8000) << "the first props stand in view";

    const std::uint64_t merged = manager->GetDrawBatch().MergedPieces();
    manager->SetCameraPosition(100.0f, 62.0f, -45.0f);
    std::size_t allocations = 1;
    const Drawn turned = Frame(true, &allocations);
    EXPECT_GE(manager->GetDrawBatch().MergedPieces() - merged, std::uint64_t(2 * 4 * kProps))
        << "the props out of view before are drawn merged now";
    EXPECT_GT(Different(first, turned), 8000);
    EXPECT_EQ(allocations, 0u);

    manager->SetCameraPosition(0.0f, 60.0f, -40.0f);
    const Drawn back = Frame(true, &allocations);
    EXPECT_EQ(allocations, 0u);
    EXPECT_LE(Different(first, back), 8);
}

// An opaque piece that came after a blended pane is drawn after it, though an earlier run of its
// material waits: in front of it, the pane hides it from the depth buffer's verdict.
using DrawOrderGl = BatchGlBase;

TEST_F(DrawOrderGl, AnOpaquePieceDoesNotDrawAheadOfAPaneBeforeIt)
{
    auto* scene = new qwScene();
    scene->AddObject(qwScene::MakeDefaultLight());
    const auto addBox = [&](float half, const qwVector3& at) {
        auto* box = new qwMesh(kFormat, 12, 24, 1);
        scene->AddObject(box);
        const std::vector<Vertex> v = Box(half);
        box->SetSubsetVertices(v.data(), 0);
        box->SetSubsetIndices(BoxIndices().data(), 0);
        box->SetPosition(at);
        qwMaterial& m = box->GetSubset(0)->material;
        m.cull = false;
        m.SetDiffuse(0.8f, 0.3f, 0.2f, 1.0f);
        m.SetAmbient(0.8f, 0.3f, 0.2f, 1.0f);
        return box;
    };
    addBox(1.0f, {-3.0f, 60.0f, 0.0f});
    qwMaterial& pane = addBox(1.5f, {3.0f, 60.0f, -4.0f})->GetSubset(0)->material;
    pane.blend = true;
    pane.SetDiffuse(0.2f, 0.9f, 0.2f, 0.5f);
    pane.SetAmbient(0.2f, 0.9f, 0.2f, 0.5f);
    addBox(1.0f, {3.0f, 60.0f, 0.0f});
    manager->AddObject(scene);
    manager->SetCameraPosition(0.0f, 60.0f, -40.0f);
    manager->SetCameraRotation(0.0f, 0.0f, 0.0f);

    const Drawn alone = Frame(false);
    const Drawn merged = Frame(true);
    ASSERT_GT(Lit(alone), 4000);
    EXPECT_LE(Different(alone, merged), 8);
    EXPECT_EQ(merged.draws, 3u);
}

} // namespace
