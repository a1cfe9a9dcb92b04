// The transparent pass and the debug lines on the recording null device: the order of priorities
// and depths, the material switch at every change of record, strips, batches split at the index
// buffer's capacity, the skipped out-of-range triangle, and the line chunks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>

#include "render/frame/qwMaterial.h"
#include "services/base/qwDiagnostics.h"
#include "tests/render/manager/GraphicsTestHelpers.h"

namespace {

// Passed as the last argument of every vertex and index allocation in these tests.
constexpr std::uint32_t kManaged = 1;

class TransparentPassTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        material.blend = true;
        material.sorted = true;
    }

    // Six positions: a triangle at z = 1 (vertices 0..2) and one at z = 20 (3..5).
    std::uint32_t MakeVertices()
    {
        // Three floats per Xyz vertex. x runs 0,1,2,0,1,2 and y runs 0,1,0,1,0,1, so neither
        // triangle is degenerate.
        const std::uint32_t h = manager->AllocVertices(6, gfx::fvf::Xyz, kManaged);
        const float z[6] = {1, 1, 1, 20, 20, 20};
        auto* p = reinterpret_cast<float*>(manager->LockVertices(h));
        for (int v = 0; v < 6; ++v) {
            p[v * 3] = static_cast<float>(v % 3);
            p[v * 3 + 1] = static_cast<float>(v % 2);
            p[v * 3 + 2] = z[v];
        }
        manager->UnlockVertices(h);
        return h;
    }
    std::uint32_t MakeIndices(const std::vector<std::uint16_t>& values)
    {
        const std::uint32_t h = manager->AllocIndices(static_cast<std::uint32_t>(values.size()), kManaged);
        // Indices are 16 bits, hence two bytes per value.
        std::memcpy(manager->LockIndices(h), values.data(), values.size() * 2);
        manager->UnlockIndices(h);
        return h;
    }
    void Queue(std::uint32_t vertices, std::uint32_t indices, std::uint32_t triangles, std::int32_t priority,
               float worldZ = 0.0f, bool strip = false)
    {
        // Only the z translation is set, shifting each vertex's depth by worldZ. The 6 after the
        // triangle count is the vertex count of MakeVertices.
        math::Matrix world = math::Identity();
        world.m[3][2] = worldZ;
        manager->QueueTransparentSubset(world, manager->GetVertexBuffer(vertices), manager->GetIndexBuffer(indices),
                                        triangles, 6, 0, manager->GetStartIndex(indices),
                                        manager->GetStartVertex(vertices), &material, 0, strip, priority);
    }
    // The world matrices the pass set, in order ("identity" or the translation's z).
    std::vector<std::string> Worlds() const
    {
        std::vector<std::string> out;
        // Keeps the lines for transform 256 and cuts the 17 characters of "SetTransform 256 ". A
        // non-identity matrix is cut down to its last two numbers by searching back for a space
        // from three characters before the end, so "... 9 1" gives "9 1".
        for (const auto& line : Lines(gfx::Op::SetTransform))
            if (line.rfind("SetTransform 256 ", 0) == 0)
                out.push_back(line.substr(17) == "identity" ? "identity"
                                                            : line.substr(line.rfind(' ', line.size() - 3) + 1));
        return out;
    }
    std::vector<std::uint32_t> DrawnCounts() const
    {
        std::vector<std::uint32_t> counts;
        // The primitive count is the last number on each draw line.
        for (const auto& line : Lines(gfx::Op::DrawIndexedPrimitive))
            counts.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(line.rfind(' ') + 1))));
        return counts;
    }

    qwMaterial material;
};

TEST_F(TransparentPassTest, PriorityFirstThenFarthestFirstWithTheMaterialAtEveryRecordChange)
{
    const std::uint32_t v = MakeVertices();
    const std::uint32_t twoTriangles = MakeIndices({0, 1, 2, 3, 4, 5});
    const std::uint32_t nearOne = MakeIndices({0, 1, 2});
    Queue(v, nearOne, 1, 70, -0.5f); // nearest of all, but the higher priority
    Queue(v, twoTriangles, 2, 50);   // depths 1 and 20
    Queue(v, nearOne, 1, 50, 9.0f);  // depth 10: between the two
    ClearLog();
    manager->RenderTransparentTriangles();
    // Priority 50 is drawn first, farthest first: the depth-20 triangle of the identity record,
    // the record moved to depth 10, then the depth-1 triangle with the identity matrix again.
    // Priority 70 comes last although nearest. The depth-10 record splits the two-triangle record,
    // so there are four one-triangle draws, each with its material set.
    EXPECT_EQ(Worlds(), (std::vector<std::string>{"identity", "9 1", "identity", "-0.5 1"}));
    EXPECT_EQ(DrawnCounts(), (std::vector<std::uint32_t>{1, 1, 1, 1}));
    EXPECT_EQ(Log().Count(gfx::Op::SetMaterial), 4u);
    EXPECT_EQ(Log().Count(gfx::Op::DrawIndexedPrimitive), 4u);
    // Rendering empties the queue it drew.
    EXPECT_EQ(manager->GetTransparentSubsetCount(), 0u);
}

TEST_F(TransparentPassTest, StripTrianglesBecomeListTrianglesFromALockOfCountPlusTwo)
{
    const std::uint32_t v = MakeVertices();
    const std::uint32_t strip = MakeIndices({0, 1, 2, 3, 4, 5});
    // Four strip triangles span 4 + 2 = 6 indices.
    Queue(v, strip, 4, 0, 0.0f, true);
    ClearLog();
    manager->RenderTransparentTriangles();
    const auto locks = Lines(gfx::Op::Lock);
    EXPECT_TRUE(std::any_of(locks.begin(), locks.end(), [](const std::string& l) {
        return l.find(" 12 0x10") != std::string::npos; // six indices, read only
    })) << ::testing::PrintToString(locks);
    // The strip is drawn as one draw of four triangles.
    EXPECT_EQ(DrawnCounts(), (std::vector<std::uint32_t>{4}));
}

TEST_F(TransparentPassTest, ALongQueueDrawsInBatchesWithinTheIndexBuffer)
{
    const std::uint32_t v = MakeVertices();
    // 36000 indices, 0,1,2 repeated, make 12000 copies of one triangle. Their 36000 list indices
    // exceed the 32768 a draw may use, so at least two draws are needed.
    std::vector<std::uint16_t> many(36000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<std::uint16_t>(i % 3);
    const std::uint32_t indices = MakeIndices(many);
    Queue(v, indices, 12000, 0);
    // Taken as a difference, so whatever the static counter held before does not matter.
    const std::uint32_t before = qwGraphicsManager::GetTransparentTrianglesDrawn();
    ClearLog();
    manager->RenderTransparentTriangles();
    const auto counts = DrawnCounts();
    ASSERT_GE(counts.size(), 2u);
    for (std::uint32_t c : counts)
        EXPECT_LE(c * 3, 32768u);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 12000u);
    EXPECT_EQ(qwGraphicsManager::GetTransparentTrianglesDrawn() - before, 12000u);
}

TEST_F(TransparentPassTest, TrianglesOutsideTheVerticesAreSkippedWithOneDiagnostic)
{
    const std::uint32_t v = MakeVertices();
    // (0,1,9) and (7,1,2) name vertices beyond the six allocated, leaving only (0,1,2) to draw.
    const std::uint32_t indices = MakeIndices({0, 1, 9, 0, 1, 2, 7, 1, 2});
    Queue(v, indices, 3, 0);
    qw::DiagnosticsCapture capture;
    ClearLog();
    manager->RenderTransparentTriangles();
    EXPECT_EQ(DrawnCounts(), (std::vector<std::uint32_t>{1}));
    EXPECT_NE(capture.output.find("skipped"), std::string::npos);
    // find and rfind agree only if "skipped" occurs once, so the two bad triangles give a single
    // diagnostic.
    EXPECT_EQ(capture.output.find("skipped"), capture.output.rfind("skipped"));
}

TEST_F(TransparentPassTest, DebugLinesDrawInChunksAfterDiscardLocks)
{
    // The empty list adds no batch, so after it and one list of 20000 vertices the count is 1.
    manager->AddDebugLines({});
    manager->AddDebugLines(std::vector<qwDebugLineVertex>(20000));
    EXPECT_EQ(manager->GetDebugLineBatchCount(), 1u);
    ClearLog();
    manager->Render();
    const auto draws = Lines(gfx::Op::DrawPrimitive);
    ASSERT_EQ(draws.size(), 3u);
    // 20000 vertices make 10000 line primitives, drawn as 4048 + 4048 + 1904.
    EXPECT_NE(draws[0].find(" 4048"), std::string::npos);
    EXPECT_NE(draws[1].find(" 4048"), std::string::npos);
    EXPECT_NE(draws[2].find(" 1904"), std::string::npos);
    const auto states = Lines(gfx::Op::SetRenderState);
    for (const char* s : {"SetRenderState 7 0", "SetRenderState 14 0", "SetRenderState 147 1"})
        EXPECT_NE(std::find(states.begin(), states.end(), s), states.end()) << s;
    const auto locks = Lines(gfx::Op::Lock);
    // Four of the recorded locks carry the 0x2000 flag.
    EXPECT_EQ(std::count_if(locks.begin(), locks.end(),
                            [](const std::string& l) { return l.find("0x2000") != std::string::npos; }),
              4);
    EXPECT_EQ(manager->GetDebugLineBatchCount(), 0u);
}

TEST_F(TransparentPassTest, HundredFramesLeaveEveryQueueEmpty)
{
    const std::uint32_t v = MakeVertices();
    const std::uint32_t indices = MakeIndices({0, 1, 2, 3, 4, 5});
    bftest::TestLight light;
    // Each frame queues a record of priority 0, 1 or 2, a light and four debug vertices, then
    // renders. The counter reads 2 after every one of the 100 frames, so it holds that frame's
    // triangles, not a running total.
    for (int frame = 0; frame < 100; ++frame) {
        manager->UpdateScene(0.01f);
        manager->AddLight(&light);
        Queue(v, indices, 2, frame % 3);
        manager->AddDebugLines(std::vector<qwDebugLineVertex>(4));
        manager->Render();
        EXPECT_EQ(qwGraphicsManager::GetTransparentTrianglesDrawn(), 2u);
    }
    // One more UpdateScene leaves no record, debug batch or light from the loop.
    manager->UpdateScene(0.01f);
    EXPECT_EQ(manager->GetTransparentSubsetCount(), 0u);
    EXPECT_EQ(manager->GetDebugLineBatchCount(), 0u);
    EXPECT_TRUE(manager->GetLights().empty());
}

// Frames that are not drawn drop their debug lines, so physics debug drawing cannot grow the
// queue while there is no device or the device stays lost.
TEST_F(TransparentPassTest, UndrawnFramesDropTheirDebugLines)
{
    // One batch is added per frame and rendered at once. If undrawn frames kept their lines,
    // longest would grow towards 1000 instead of staying at 1.
    const auto thousandFrames = [](qwGraphicsManager& m) {
        std::size_t longest = 0;
        for (int frame = 0; frame < 1000; ++frame) {
            m.AddDebugLines(std::vector<qwDebugLineVertex>(4));
            longest = std::max(longest, m.GetDebugLineBatchCount());
            m.Render();
        }
        EXPECT_LE(longest, 1u);
        EXPECT_EQ(m.GetDebugLineBatchCount(), 0u);
    };
    {
        qwGraphicsManager bare; // never initialised: no device
        thousandFrames(bare);
    }
    // After the simulated loss Render reports DeviceLost, and the manager is still lost after the
    // thousand frames, yet it drops each frame's lines.
    Device()->GetTestControl()->SimulateLoss();
    EXPECT_EQ(manager->Render(), gfx::DeviceLost);
    thousandFrames(*manager);
    EXPECT_TRUE(manager->IsDeviceLost());
}

// The order of a large queue against a plain stable sort by priority and then depth, farthest
// first, over the cases where a number's bits and its order differ: negative priorities and
// depths, both zeros (one depth, so queue order decides), infinities and vertices that are not
// numbers (depth 0). Each subset is one triangle whose world matrix carries its queue number.
struct SortCase
{
    // Each subset picks its priority, one z for all three of its vertices, and its world z from
    // these lists.
    const char* name;
    std::vector<std::int32_t> priorities;
    std::vector<float> vertexZ, worldZ;
};

// Prints only the name, so a failing case is reported by name rather than by its vectors.
void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.name;
}

class TransparentOrder : public TransparentPassTest, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(TransparentOrder, MatchesAStableSortByPriorityThenFarthestFirst)
{
    const SortCase& c = GetParam();
    // Fixed seed, so every run builds the same queue and expected order.
    std::mt19937 rng(2024);
    auto pick = [&rng](const auto& values) { return values[rng() % values.size()]; };
    // A view whose zeros are negative: the depth of a vertex at x, y < 0 and z = -0 is then -0.
    math::Matrix view = math::Identity();
    view.m[3][2] = -0.0f;
    Device()->SetTransform(gfx::ts::View, view);

    const std::uint32_t indices = MakeIndices({0, 1, 2});
    struct Queued
    {
        std::int32_t priority;
        float depth;
        int id;
    };
    std::vector<Queued> expected;
    constexpr int kSubsets = 240;
    for (int id = 0; id < kSubsets; ++id) {
        // Each subset gets its own three vertices at x = y = -1, all at the picked z, and shares
        // the one index buffer.
        const std::uint32_t h = manager->AllocVertices(3, gfx::fvf::Xyz, kManaged);
        float p[9];
        for (int k = 0; k < 3; ++k) {
            p[k * 3] = -1.0f;
            p[k * 3 + 1] = -1.0f;
            p[k * 3 + 2] = pick(c.vertexZ);
        }
        std::memcpy(manager->LockVertices(h), p, sizeof p);
        manager->UnlockVertices(h);
        math::Matrix world = math::Identity();
        // The x translation -(id + 1) carries the queue number, so id 4 gives -5. It leaves depth
        // unchanged, and being negative its product with the view's zero stays -0.
        world.m[3][0] = static_cast<float>(-(id + 1));
        // -0 for the same reason, so a world z of -0 can still yield a depth of -0.
        world.m[3][1] = -0.0f;
        world.m[3][2] = pick(c.worldZ);
        const std::int32_t priority = pick(c.priorities);
        manager->QueueTransparentSubset(world, manager->GetVertexBuffer(h), manager->GetIndexBuffer(indices), 1, 3, 0,
                                        manager->GetStartIndex(indices), manager->GetStartVertex(h), &material, 0,
                                        false, priority);
        const math::Matrix wv = math::Multiply(world, view);
        // Depth is the largest view z of the three vertices, from the third column of world times
        // view. A NaN result counts as 0.
        float depth = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float* v = p + k * 3;
            const float z = v[0] * wv.m[0][2] + v[1] * wv.m[1][2] + v[2] * wv.m[2][2] + wv.m[3][2];
            depth = k == 0 ? z : std::max(depth, z);
        }
        expected.push_back({priority, std::isnan(depth) ? 0.0f : depth, id});
    }
    // Stable, so equal keys keep queue order, and -0 and 0 compare equal. Lower priority comes
    // first, then larger depth.
    std::stable_sort(expected.begin(), expected.end(), [](const Queued& a, const Queued& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.depth > b.depth;
    });
    std::vector<int> want;
    for (const Queued& q : expected)
        want.push_back(q.id);

    ClearLog();
    manager->RenderTransparentTriangles();
    std::vector<int> drawn;
    for (const auto& line : Lines(gfx::Op::SetTransform)) {
        if (line.rfind("SetTransform 256 ", 0) != 0)
            continue;
        // Reads the 16 numbers after the prefix. m[12] is row 3, column 0, the x translation, so
        // -5 gives back -(-5) - 1 = 4.
        std::istringstream numbers(line.substr(17));
        float m[16] = {};
        for (float& value : m)
            numbers >> value;
        drawn.push_back(static_cast<int>(-m[12]) - 1);
    }
    EXPECT_EQ(drawn, want);
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// MixedPriorities mixes the int32 extremes with negative, zero and 1e30 depths. BothZerosTie has
// one priority and depths of -0 and 0, ordered by the queue alone. InfinitiesAndNaN adds infinite
// and NaN vertex z, with a NaN depth counting as 0.
INSTANTIATE_TEST_SUITE_P(Cases, TransparentOrder,
                         ::testing::Values(SortCase{"MixedPriorities",
                                                    {std::numeric_limits<std::int32_t>::min(), -7, 0, 5,
                                                     std::numeric_limits<std::int32_t>::max()},
                                                    {-3.0f, 0.0f, 2.5f, 1e30f},
                                                    {0.0f, -4.0f, 4.0f}},
                                           SortCase{"BothZerosTie", {3}, {-0.0f, 0.0f, 1.0f}, {-0.0f, 0.0f}},
                                           SortCase{
                                               "InfinitiesAndNaN", {-1, 1}, {kInf, -kInf, kNaN, 2.0f}, {0.0f, 1.0f}}),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

} // namespace
