// The placement passes and the frame cost of trees.
//  - PlaceTrees over a 1025 x 1025 image with 2,000 trees, and PlaceQMFs over the same image with
//    200 props, each timed against placing the same kinds at the same points directly (no image
//    pass): the ratio is what the w x h x kinds pass adds to the load. The placed positions and
//    sizes are hashed on both sides and must agree.
//  - One frame (the level manager's update and a draw of the level's scene on the null device) of
//    a level with 2,000 trees (billboards in the alpha sorter, boxes in the object update) over the
//    same frame of the same level without them. Both levels hold the same props, whose positions
//    after the frames are hashed and must agree.
//  - Memory per tree: heap allocations and bytes that PlaceTrees takes per tree.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/support/HeapInUse.h"
#include "bench/support/PairedRuns.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "render/billboard/qwBillboard.h"
#include "render/images/qwImage.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/MeshManager.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qw3DAlphaSorter.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwRandom.h"
#include "tests/support/TempDir.h"
#include "tests/support/heap/HeapCounter.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/world/WorldRecorder.h"
#include "tools/content/ModelBuilder.h"
#include "tools/content/WorldFixtures.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/props/PottyManager.h"
#include "world/props/TreeManager.h"
#include "world/props/qwModelBatch.h"
#include "world/props/qwTreePosBatch.h"
#include "world/terrain/qwTerrain.h"

namespace {

constexpr int kImage = 1025;
constexpr int kTrees = 2000;
constexpr int kProps = 200;
constexpr float kSize = 512.0f;
constexpr const char* kProp = "Resources/Levels/Models/crate.qmf";
constexpr content::Rgb kPine{0, 200, 0}, kOak{0, 120, 40}, kCrate{200, 0, 0};

std::vector<content::PlacementDot> Dots(int count, content::Rgb a, content::Rgb b, int salt)
{
    std::vector<content::PlacementDot> dots;
    for (int n = 0; n < count; ++n) {
        const std::uint32_t h = content::ContentHash(std::uint32_t(salt), n, 0);
        dots.push_back({int(h % kImage), int((h >> 12) % kImage), n % 3 == 0 ? b : a});
    }
    return dots;
}

struct Hash
{
    std::uint64_t value = 1469598103934665603ull;
    void Add(float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        value = (value ^ bits) * 1099511628211ull;
    }
    void Add(const qwVector3& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
};

std::shared_ptr<qwLevel> MakeLevel(bool withKinds)
{
    auto level = std::make_shared<qwLevel>();
    level->AddTerrain("height.bmp", kSize, 20, kSize, "", "", 1, 3, "");
    level->SetTreePlacementBitmap("trees.bmp");
    level->SetQMFPlacementBitmap("props.bmp");
    if (withKinds) {
        level->AssignTreeToColor("pine.tga", kPine.r, kPine.g, kPine.b, 100, 300, 1, 2);
        level->AssignTreeToColor("oak.tga", kOak.r, kOak.g, kOak.b, 200, 400, 0, 1);
        level->AssignQMFToColor(kProp, kCrate.r, kCrate.g, kCrate.b, 0, 0, 0, 4, 1, 0, 1, 2);
    }
    return level;
}

Hash TreesOf(const qwLevel& level)
{
    Hash h;
    const qw3DAlphaSorter& sorter = *level.Scene().Sorter();
    for (std::uint32_t n = 0; n < sorter.GetMemberCount(); ++n)
        if (auto* b = dynamic_cast<const qwBillboard*>(sorter.GetMember(n))) {
            h.Add(b->GetPosition());
            h.Add(b->GetScale());
        }
    return h;
}

Hash ObjectsOf(const qwLevel& level, const std::string& model)
{
    Hash h;
    for (const PhysicalObject* o : level.Objects().Physical())
        if (o->GetName() == model)
            if (const PhysicsBody* body = o->GetFirstBody())
                h.Add(body->GetRigidBody()->GetPosition());
    return h;
}

// The image pass's points, found once, untimed, from the image and terrain the level loaded (a
// later dot on the same pixel wins, and the terrain's own sample count sets the offset): where the
// direct side places the same kinds, in the order the pass meets them.
struct Point
{
    float x, z;
    bool pine;
};
template <class Kind>
std::vector<Point> PointsOf(const qwImage& image, const qwTerrain& terrain,
                            const std::vector<std::unique_ptr<Kind>>& kinds)
{
    const std::uint8_t* pixels = image.GetPixels();
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    const int stride = int(image.GetBitsPerPixel() / 8);
    const int mw = terrain.Grid().columns, mh = terrain.Grid().rows;
    const auto offsetX = static_cast<int>(double(w - mw) * 0.5);
    const auto offsetZ = static_cast<int>(double(h - mh) * 0.5);
    const float scaleX = terrain.Grid().sizeX / float(mw), scaleZ = terrain.Grid().sizeZ / float(mh);
    std::vector<Point> points;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const std::uint8_t* pixel = pixels + std::size_t(j * w + i) * std::size_t(stride);
            if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0)
                continue;
            for (std::size_t k = 0; k < kinds.size(); ++k)
                if (std::equal(pixel, pixel + 3, kinds[k]->colour))
                    points.push_back({float(i - offsetX) * scaleX, float(j - offsetZ) * scaleZ, k == 0});
        }
    return points;
}

// What PlaceTrees does for each point, without the image pass.
void PlaceTreesDirectly(qwLevel& level, const std::vector<Point>& points)
{
    for (const Point& p : points) {
        const qwTreePosBatch& kind = *level.Props().TreeKinds()[p.pine ? 0 : 1];
        qwVector3 position(p.x, level.GetHeight(p.x, p.z), p.z);
        const float u = float(qw::RuntimeRand()) * 0.00003051851f;
        const float size = (kind.smallest + u * (kind.largest - kind.smallest)) * 0.01f;
        position.y += 0.1f;
        qwBillboard* billboard = level.AddBillboard(kind.texture, size, position);
        if (!kind.breakable)
            continue;
        PhysicalObject* box = level.CreatePhysicalObject(qwLevel::kTreeBoxModel, position, qwQuaternion(), 0, false);
        TreeManager::GetInstance()->AddTree(level, position, size, true, kind.texture, billboard, box, kind.damage);
    }
}

} // namespace

int main()
{
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd(dir.Path());
    qw::DiagnosticsCapture quiet;
    std::filesystem::create_directories(dir.Path() / "Resources/Levels/Models");
    for (const char* model : {kProp, qwLevel::kTreeBoxModel}) {
        content::ModelBuilder box;
        box.AddBox("box", {1, 2, 1});
        box.AddBody("box", 0.0f);
        if (!box.Save((dir.Path() / model).string()))
            return 1;
    }
    const int mapSamples = 1025;
    content::HeightMap((dir.Path() / "height.bmp").string(), mapSamples, mapSamples, content::Flat(60));
    const auto treeDots = Dots(kTrees, kPine, kOak, 1);
    const auto propDots = Dots(kProps, kCrate, kCrate, 2);
    content::PlacementMap((dir.Path() / "trees.bmp").string(), kImage, kImage, treeDots);
    content::PlacementMap((dir.Path() / "props.bmp").string(), kImage, kImage, propDots);
    bftest::NullGraphicsManager();
    Physics physics;
    MeshManager meshes;
    qwLevelMgr levels;
    TreeManager trees;
    PottyManager potties;
    bftest::WorldRecorder hooks;
    hooks.graphicDetail = 1;
    std::vector<Point> treePoints, propPoints;
    {
        auto probe = MakeLevel(true);
        const qwTerrain* terrain = probe->Terrain().Built();
        if (!terrain || !probe->Props().TreeImage() || !probe->Props().PropImage()) {
            std::fprintf(stderr, "placement bench: the level did not load its terrain or images\n");
            return 1;
        }
        treePoints = PointsOf(*probe->Props().TreeImage(), *terrain, probe->Props().TreeKinds());
        propPoints = PointsOf(*probe->Props().PropImage(), *terrain, probe->Props().PropKinds());
    }

    // ---- Load time ----
    bfbench::PairedRuns treeLoad, propLoad;
    treeLoad.SetCheck("billboard positions and sizes hashed equal");
    propLoad.SetCheck("prop positions hashed equal");
    for (int r = 0; r < 3; ++r) {
        auto passLevel = MakeLevel(true), directLevel = MakeLevel(true);
        qw::ResetRuntimeRand();
        double t0 = treeLoad.Now();
        passLevel->PlaceTrees();
        double t1 = treeLoad.Now();
        qw::ResetRuntimeRand();
        PlaceTreesDirectly(*directLevel, treePoints);
        double t2 = treeLoad.Now();
        treeLoad.Record(t1 - t0, t2 - t1, TreesOf(*passLevel).value == TreesOf(*directLevel).value);

        t0 = propLoad.Now();
        passLevel->PlaceQMFs();
        t1 = propLoad.Now();
        for (const Point& p : propPoints)
            directLevel->CreatePhysicalObject(kProp, {p.x, directLevel->GetHeight(p.x, p.z) + 0.1f, p.z},
                                              qwQuaternion(), 0, true);
        t2 = propLoad.Now();
        propLoad.Record(t1 - t0, t2 - t1, ObjectsOf(*passLevel, kProp).value == ObjectsOf(*directLevel, kProp).value);
        trees.Clear();
    }
    treeLoad.Print("PlaceTrees (1025 x 1025 image, 2000 trees) over placing the same trees directly");
    propLoad.Print("PlaceQMFs (1025 x 1025 image, 200 props) over placing the same props directly");

    // ---- Memory per tree ----
    {
        auto level = MakeLevel(true);
        const std::size_t before = bfbench::HeapInUse();
        bftest::HeapCounter::Start();
        level->PlaceTrees();
        const std::size_t allocations = bftest::HeapCounter::Stop();
        const std::size_t after = bfbench::HeapInUse();
        const double placed = double(level->Scene().Sorter()->GetMemberCount());
        std::printf("memory per tree (%.0f trees, %zu with a box and record): %.1f allocations, ", placed,
                    trees.GetTrees().size(), double(allocations) / placed);
        if (after > before)
            std::printf("%.0f bytes\n", double(after - before) / placed);
        else
            std::printf("bytes not counted in this build\n");
        trees.Clear();
    }

    // ---- Frame cost ----
    bfbench::PairedRuns frame;
    frame.SetCheck("the props' positions after the frames hashed equal");
    auto with = MakeLevel(true), without = MakeLevel(true);
    with->PlaceTrees();
    with->PlaceQMFs();
    without->PlaceQMFs();
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    auto frameOf = [&](qwLevel& level) {
        levels.SetLevel(&level, false);
        levels.Update(1.0f / 30);
        qwUpdateContext update{};
        level.Scene().Root()->Update(update);
        qwRenderContext render{graphics->GetDevice(), graphics};
        level.Scene().Root()->Render(render);
    };
    for (int r = 0; r < 5; ++r)
        frame.Repetition(
            10, [&] { frameOf(*with); }, [&] { frameOf(*without); },
            [&] { return ObjectsOf(*with, kProp).value == ObjectsOf(*without, kProp).value; });
    frame.Print("a frame with 2000 trees over the same level without them");
    trees.Clear();
    with.reset();
    without.reset();
    meshes.Clear();
    // A pair whose two sides did different work printed no ratio; the run says so in its status.
    return bfbench::ExitStatus();
}
