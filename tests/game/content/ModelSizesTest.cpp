// Every model the content generators write, measured as the player sees it (the geometry each
// body shows, its display proxy and what hangs under it, or its own shape) against the size the
// thing it stands for has: machines, props, building pieces, the hopper, dirt and the helpers. A
// model file without a row fails, so a new model is sized when it is added. The shipped jobsites'
// trees are measured as their billboards stand.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_HavokRBCollection.h"
#include "model/QM_HavokRigidBody.h"
#include "tests/game/content/JobsiteStage.h"

namespace {

namespace fs = std::filesystem;

struct Range
{
    float lo, hi;
};

// Lengths in metres along the model's forward axis (x), across it, and up (z for the machines,
// which are authored z up, y for the scenery), as the model is built: the cranes with their
// outriggers out.
struct SizeRow
{
    const char* file; // under the game folder
    bool zUp;
    Range length, width, height;
};

const SizeRow kRows[] = {
    // Machines.
    {"Resources/CraneHook/CraneHook.qmf", true, {9.0f, 14.0f}, {2.3f, 6.5f}, {3.0f, 5.0f}},
    {"Resources/CraneWreckingBall/CraneWreckingBall.qmf", true, {9.0f, 14.0f}, {2.3f, 6.5f}, {3.0f, 5.0f}},
    {"Resources/CraneSpecial/CraneSpecial.qmf", true, {9.0f, 14.0f}, {2.3f, 6.5f}, {3.0f, 5.0f}},
    {"Resources/Ventura/Ventura.qmf", true, {3.8f, 5.2f}, {1.6f, 2.1f}, {1.3f, 1.8f}},
    {"Resources/DumpTruck/DumpTruck.qmf", true, {7.0f, 11.0f}, {2.3f, 3.5f}, {2.8f, 4.0f}},
    {"Resources/FlatbedTruck/FlatbedTruck.qmf", true, {6.0f, 10.0f}, {2.2f, 3.2f}, {2.5f, 4.0f}},
    {"Resources/FrontEndLoader/FrontEndLoader.qmf", true, {6.0f, 9.5f}, {2.3f, 3.2f}, {3.0f, 4.2f}},
    {"Resources/FrontEndFork/FrontEndFork.qmf", true, {6.0f, 9.5f}, {2.0f, 3.2f}, {3.0f, 4.2f}},
    {"Resources/Excavator/Excavator.qmf", true, {6.0f, 10.0f}, {2.5f, 3.5f}, {3.0f, 5.0f}},
    {"Resources/Bulldozer/Bulldozer.qmf", true, {5.0f, 8.0f}, {3.0f, 4.2f}, {3.0f, 4.0f}},
    // The cab interiors round the driver's seat.
    {"Resources/Levels/Models/crane_interior.qmf", true, {0.3f, 2.5f}, {0.5f, 2.5f}, {0.3f, 1.8f}},
    {"Resources/Levels/Models/dumptruck_interior.qmf", true, {0.3f, 2.5f}, {0.5f, 2.5f}, {0.3f, 1.8f}},
    {"Resources/Levels/Models/frontendloader_interior.qmf", true, {0.3f, 2.5f}, {0.5f, 2.5f}, {0.3f, 1.8f}},
    {"Resources/Levels/Models/excavator_interior.qmf", true, {0.3f, 2.5f}, {0.5f, 2.5f}, {0.3f, 1.8f}},
    {"Resources/Levels/Models/bulldozer_interior.qmf", true, {0.3f, 2.5f}, {0.5f, 2.5f}, {0.3f, 1.8f}},
    {"Resources/Levels/Models/ventura_interior.qmf", true, {0.3f, 2.5f}, {0.5f, 2.5f}, {0.3f, 1.8f}},
    // Props.
    {"Resources/Levels/Models/cone1.qmf", false, {0.25f, 0.6f}, {0.25f, 0.6f}, {0.5f, 1.0f}},
    {"Resources/Levels/Models/plywood_skid.qmf", false, {1.0f, 2.5f}, {0.8f, 1.3f}, {0.2f, 0.6f}},
    {"Resources/Levels/Models/wood_crate.qmf", false, {0.5f, 2.0f}, {0.5f, 2.0f}, {0.5f, 2.0f}},
    {"Resources/Levels/Models/ac_unit.qmf", false, {0.6f, 1.5f}, {0.5f, 1.5f}, {0.6f, 1.5f}},
    {"Resources/Levels/Models/log1.qmf", false, {2.0f, 6.0f}, {0.25f, 0.8f}, {0.25f, 0.8f}},
    {"Resources/Levels/Models/log2.qmf", false, {2.0f, 6.0f}, {0.25f, 0.8f}, {0.25f, 0.8f}},
    {"Resources/Levels/Models/log3.qmf", false, {2.0f, 6.0f}, {0.25f, 0.8f}, {0.25f, 0.8f}},
    {"Resources/Levels/Models/flatbed_trailer.qmf", false, {7.0f, 14.0f}, {2.3f, 2.7f}, {1.0f, 1.6f}},
    {"Resources/Levels/Models/brick_skid_v2.qmf", false, {0.8f, 1.4f}, {0.8f, 1.4f}, {0.6f, 1.2f}},
    {"Resources/Levels/Models/porta_potty.qmf", false, {1.0f, 1.5f}, {1.0f, 1.5f}, {2.0f, 2.6f}},
    {"Resources/Levels/Models/tree_box.qmf", false, {0.3f, 1.0f}, {0.3f, 1.0f}, {3.0f, 6.0f}},
    // The hopper a dump truck drives under, the helpers, the world's edge.
    {"Resources/Levels/Models/large_hopper.qmf", false, {5.0f, 9.0f}, {5.0f, 9.0f}, {6.0f, 10.0f}},
    {"Resources/Levels/Models/arrow.qmf", false, {0.2f, 0.6f}, {0.8f, 1.5f}, {0.2f, 0.6f}},
    {"Resources/Levels/Models/dig_stick.qmf", false, {0.02f, 0.2f}, {0.02f, 0.2f}, {1.5f, 3.0f}},
    {"Resources/Levels/Models/world_barrier.qmf", false, {2.0f, 6.0f}, {256.0f, 1000.0f}, {30.0f, 60.0f}},
    // Building pieces: a storey of wall, an end wall, a garden wall, a floor and a post.
    {"Resources/Levels/Buildings/wall_4x3.qmf", false, {3.5f, 4.5f}, {0.15f, 0.4f}, {2.5f, 4.0f}},
    {"Resources/Levels/Buildings/wall_4x3_door.qmf", false, {3.5f, 4.5f}, {0.15f, 0.4f}, {2.5f, 4.0f}},
    {"Resources/Levels/Buildings/end_wall.qmf", false, {5.0f, 6.5f}, {0.15f, 0.4f}, {2.5f, 4.0f}},
    {"Resources/Levels/Buildings/wall_2x1.qmf", false, {1.5f, 2.5f}, {0.15f, 0.4f}, {0.8f, 1.5f}},
    {"Resources/Levels/Buildings/floor.qmf", false, {5.0f, 8.0f}, {5.0f, 8.0f}, {0.1f, 0.4f}},
    {"Resources/Levels/Buildings/support.qmf", false, {0.2f, 0.6f}, {0.2f, 0.6f}, {2.5f, 4.0f}},
    // Dirt: the validator and the clumps a load breaks into.
    {"Resources/Dirt/DirtClump.qmf", false, {0.2f, 0.5f}, {0.2f, 0.5f}, {0.2f, 0.5f}},
};

// The clumps share one row.
constexpr SizeRow kClump{"Resources/Dirt/dirtmodel_N.qmf", false, {0.2f, 0.8f}, {0.2f, 0.8f}, {0.2f, 0.8f}};

struct Box
{
    std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void Add(const QM_GeoObject& geo, const std::array<float, 3>& at)
    {
        for (const QM_Point3& v : geo.mesh.vertices) {
            const float p[3] = {v.x + at[0], v.y + at[1], v.z + at[2]};
            for (int k = 0; k < 3; ++k) {
                lo[std::size_t(k)] = std::min(lo[std::size_t(k)], p[k]);
                hi[std::size_t(k)] = std::max(hi[std::size_t(k)], p[k]);
            }
        }
    }
    float Size(int axis) const { return hi[std::size_t(axis)] - lo[std::size_t(axis)]; }
};

std::array<float, 3> NodePosition(const QM_NodeTM& tm)
{
    return {tm.rows[3][0], tm.rows[3][1], tm.rows[3][2]};
}
std::array<float, 3> Plus(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

// What the model shows, as the physics builder hangs it: a body's display proxy and the geometry
// under it, or its own shape and its solid child primitives', at the body's place; a model without
// bodies shows its geometry at the geometry's own places.
Box ShownBounds(QM_File& file)
{
    Box box;
    std::map<std::string, const QM_GeoObject*> geos;
    for (const QM_GeoObject* geo : file.GeoObjects())
        if (geo)
            geos[geo->GetName()] = geo;
    const QM_HavokRBCollection* collection = file.GetRBCollection();
    if (!collection) {
        for (const auto& [name, geo] : geos)
            if (geo->mesh.NumFaces() > 0)
                box.Add(*geo, NodePosition(geo->nodeTM));
        return box;
    }
    for (int i = 0; i < collection->bodies.GetCount(); ++i) {
        const QM_HavokRigidBody* body = collection->bodies.GetBody(i);
        if (!body)
            continue;
        const std::array<float, 3> at = NodePosition(body->nodeTM);
        if (body->useDisplayProxy) {
            const std::string proxy = QM_TextValue(body->displayProxyName);
            if (geos.count(proxy))
                box.Add(*geos[proxy], at);
            for (const auto& [name, geo] : geos)
                if (QM_TextValue(geo->parent) == proxy)
                    box.Add(*geo, Plus(at, NodePosition(geo->nodeTM)));
            continue;
        }
        if (geos.count(body->GetName()))
            box.Add(*geos[body->GetName()], at);
        for (int c = 0; c < body->children.GetCount(); ++c) {
            const QM_HavokRigidBody* child = body->children.GetBody(c);
            if (child && !child->disableCollisions && geos.count(child->GetName()))
                box.Add(*geos[child->GetName()], Plus(at, NodePosition(geos[child->GetName()]->nodeTM)));
        }
    }
    return box;
}

fs::path GameFolder()
{
    const char* folder = std::getenv("BF_GAME_DIR");
    return folder ? fs::path(folder) : fs::path();
}

const SizeRow* RowOf(const std::string& relative)
{
    for (const SizeRow& row : kRows)
        if (relative == row.file)
            return &row;
    if (relative.rfind("Resources/Dirt/dirtmodel_", 0) == 0)
        return &kClump;
    return nullptr;
}

TEST(ModelSizes, EveryGeneratedModelIsAsBigAsWhatItStandsFor)
{
    const fs::path game = GameFolder();
    ASSERT_FALSE(game.empty()) << "run through CTest, which names the game folder";
    int measured = 0;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".qmf")
            continue;
        const std::string relative = fs::relative(entry.path(), game).generic_string();
        SCOPED_TRACE(relative);
        const SizeRow* row = RowOf(relative);
        ASSERT_NE(row, nullptr) << "a generated model with no plausible size in the table";
        const std::string path = entry.path().string();
        QM_File file(path.c_str());
        ASSERT_TRUE(file.Load(path.c_str()));
        const Box box = ShownBounds(file);
        const int up = row->zUp ? 2 : 1, across = row->zUp ? 1 : 2;
        const float length = box.Size(0), width = box.Size(across), height = box.Size(up);
        EXPECT_TRUE(length >= row->length.lo && length <= row->length.hi) << "length " << length;
        EXPECT_TRUE(width >= row->width.lo && width <= row->width.hi) << "width " << width;
        EXPECT_TRUE(height >= row->height.lo && height <= row->height.hi) << "height " << height;
        ++measured;
    }
    EXPECT_GE(measured, static_cast<int>(std::size(kRows)));
}

// The pixels of a TGA's height (its header's bytes 14 and 15).
int TgaHeight(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[18] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    return in ? header[14] | header[15] << 8 : 0;
}

// A tree's billboard is its texture's height in pixels times its size: every tree of every shipped
// jobsite stands between 4 and 15 m.
TEST(ModelSizes, TheJobsitesTreesStandAsTallAsTrees)
{
    const fs::path game = GameFolder();
    ASSERT_FALSE(game.empty());
    bfjobsite::JobsiteStage stage(game.string());
    ASSERT_TRUE(stage.graphicsOk);
    ASSERT_TRUE(stage.scriptsOk) << stage.errors;
    for (const char* site : {"Training Yard", "Quarry", "Old Town", "Lumber Yard"}) {
        SCOPED_TRACE(site);
        std::string problem;
        ASSERT_TRUE(stage.Build(site, problem)) << problem;
        int measured = 0;
        for (const auto& tree : TreeManager::GetInstance()->GetTrees()) {
            if (!tree)
                continue; // a tree of a level let go before
            ++measured;
            std::string path = tree->texture;
            std::replace(path.begin(), path.end(), '\\', '/');
            const int pixels = TgaHeight(game / path);
            ASSERT_GT(pixels, 0) << path;
            const float height = float(pixels) * tree->size;
            EXPECT_TRUE(height >= 4.0f && height <= 15.0f) << path << " stands " << height << " m";
        }
        EXPECT_GT(measured, 0);
    }
}

} // namespace
