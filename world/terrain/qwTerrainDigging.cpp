// The dig lowers one triangle of a cell by the in-triangle rule; a settle shares its amount among
// the vertices of its box outside the polygon. Both write through SetVertexY, which keeps the
// masters, the sample, the block bound and the normal in step.

#include "world/terrain/qwTerrainDigging.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "services/base/qwRandom.h"
#include "world/base/WorldEnvironment.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainQuad.h"
#include "world/terrain/qwTerrainRender.h"

namespace {

// Counts every Dig of every terrain: a scrape sounds on the first call of each hundred.
std::uint64_t digCalls = 0;

constexpr int kCells = qwTerrain::kQuadCells;

} // namespace

qwTerrainDigging::qwTerrainDigging(qwTerrain& terrain)
    : terrain_(terrain), grid_(terrain.Grid()), vertices_(terrain.Vertices())
{
}

std::uint64_t qwTerrainDigging::GetDigCallCount()
{
    return digCalls;
}

void qwTerrainDigging::ResetDigCallCount()
{
    digCalls = 0;
}

const std::array<std::string, 5>& qwTerrainDigging::GetScrapeSounds()
{
    static const std::array<std::string, 5> sounds = [] {
        std::array<std::string, 5> names;
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = "Sounds\\dirt_scrape" + std::to_string(i) + ".wav";
        return names;
    }();
    return sounds;
}

template <class Fn> void qwTerrainDigging::ForEachQuadCopy(int i, int j, Fn fn) const
{
    const int qx = i / kCells, qz = j / kCells, lc = i % kCells, lr = j % kCells;
    fn(qx, qz, lc, lr);
    // A vertex on a quad's first column or row is also the last of the quad before it; a quad
    // corner lives in four quads.
    if (lc == 0 && qx > 0)
        fn(qx - 1, qz, kCells, lr);
    if (lr == 0 && qz > 0)
        fn(qx, qz - 1, lc, kCells);
    if (lc == 0 && lr == 0 && qx > 0 && qz > 0)
        fn(qx - 1, qz - 1, kCells, kCells);
}

float qwTerrainDigging::MasterY(int i, int j) const
{
    return vertices_.GetY(i, j);
}

float qwTerrainDigging::SetVertexY(int i, int j, float y)
{
    // The highest sample bounds the stored height too, so the drawn ground and the physics agree.
    const float ceiling = 65535.0f * grid_.metresPerUnit;
    y = std::clamp(y, 0.0f, ceiling);
    vertices_.SetY(i, j, y);
    const float units = std::clamp(std::trunc(y / (grid_.relief + 10.0f) * 32768.0f), 0.0f, 65535.0f);
    terrain_.Heights().SetSample(i, j, static_cast<std::uint16_t>(units));
    if (grid_.lit)
        vertices_.UpdateNormal(i, j);
    return y;
}

std::uint8_t qwTerrainDigging::AddAlpha(int i, int j, float change)
{
    std::uint8_t* at = vertices_.GetVertex(i, j, qwTerrain::kOverlay) + vertices_.GetLayout(qwTerrain::kOverlay).colour;
    std::uint32_t colour;
    std::memcpy(&colour, at, 4);
    const float alpha = std::clamp(std::trunc(float(colour >> 24) + change * 255.0f), 0.0f, 255.0f);
    colour = std::uint32_t(alpha) << 24 | 0xFFFFFFu;
    std::memcpy(at, &colour, 4);
    return std::uint8_t(alpha);
}

void qwTerrainDigging::CopyToQuads(int i, int j, bool ground, bool overlay)
{
    qwTerrainRender* render = terrain_.Drawing().GetRender();
    if (!render)
        return;
    ForEachQuadCopy(i, j, [&](int qx, int qz, int lc, int lr) {
        if (qwTerrainQuad* q = ground ? render->GetGround(qx, qz) : nullptr)
            q->RefreshVertices(lc, lr, lc, lr);
        if (qwTerrainQuad* q = overlay ? render->GetOverlay(qx, qz) : nullptr)
            q->RefreshVertices(lc, lr, lc, lr);
    });
}

void qwTerrainDigging::MoveVertex(float dy, int column, int row)
{
    if (!terrain_.IsBuilt() || !grid_.Movable(column, row) || !std::isfinite(dy))
        return;
    SetVertexY(column, row, MasterY(column, row) + dy);
    CopyToQuads(column, row, true, true);
}

void qwTerrainDigging::PaintVertex(float weight, int column, int row)
{
    if (!terrain_.IsBuilt() || !grid_.Movable(column, row) || !std::isfinite(weight))
        return;
    if (qwTerrainRender* render = terrain_.Drawing().GetRender()) {
        if (qwTerrainQuad* q = render->GetOverlay(column / kCells, row / kCells))
            q->SetPainted(true);
        if (qwTerrainQuad* q = render->GetGround(column / kCells, row / kCells))
            q->SetForced(true);
    }
    AddAlpha(column, row, weight);
    CopyToQuads(column, row, false, true);
}

void qwTerrainDigging::PaintCell(float x, float z, int column, int row)
{
    const int corners[6][2] = {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& c : corners) {
        const int i = column + c[0], j = row + c[1];
        const float weight = ((1.0f - std::fabs(x - float(i) * grid_.cellX) / grid_.cellX) +
                              (1.0f - std::fabs(z - float(j) * grid_.cellZ) / grid_.cellZ)) /
                             2.0f;
        PaintVertex(weight, i, j);
    }
}

float qwTerrainDigging::Dig(float x, float y, float z, float amount)
{
    if (digCalls++ % 100 == 0 && std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
        WorldEnvironment::Get().Sound().PlayOnce(GetScrapeSounds()[std::size_t(RandomInt(5))], 0, true, {x, y, z});
    if (!terrain_.IsBuilt() || !std::isfinite(amount) || !(amount > 0.0f) || !(x >= 0.0f) || !(z >= 0.0f) ||
        !(x < grid_.sizeX) || !(z < grid_.sizeZ))
        return 0.0f;

    int i, j;
    float dx, dz;
    grid_.LocateCell(x, z, i, j, dx, dz);
    struct Corner
    {
        int i, j;
        float y;
    };
    const float u = dx / grid_.cellX, v = dz / grid_.cellZ;
    Corner t[3];
    float ys;
    if (grid_.InTriangleA(dx, dz)) {
        t[0] = {i, j, MasterY(i, j)}, t[1] = {i, j + 1, MasterY(i, j + 1)}, t[2] = {i + 1, j, MasterY(i + 1, j)};
        ys = t[0].y + u * (t[2].y - t[0].y) + v * (t[1].y - t[0].y);
    } else {
        t[0] = {i, j + 1, MasterY(i, j + 1)}, t[1] = {i + 1, j + 1, MasterY(i + 1, j + 1)},
        t[2] = {i + 1, j, MasterY(i + 1, j)};
        ys = t[1].y + (1.0f - u) * (t[0].y - t[1].y) + (1.0f - v) * (t[2].y - t[1].y);
    }
    int lowCount = 0;
    for (const Corner& c : t)
        lowCount += c.y < ys ? 1 : 0;

    if (lowCount == 0) {
        // A flat triangle sinks whole, as far as its most held vertex lets it.
        float allowed = amount;
        for (const Corner& c : t)
            allowed = std::min(allowed, terrain_.Zones().GetDigAllowance(c.i, c.j, amount));
        if (!(allowed > 0.0f))
            return 0.0f;
        PaintCell(x, z, i, j);
        float dropped = 0.0f;
        for (const Corner& c : t) {
            MoveVertex(-allowed, c.i, c.j);
            dropped += c.y - MasterY(c.i, c.j);
        }
        return dropped / 3.0f;
    }
    if (lowCount == 3)
        return 0.0f;

    // With one low vertex the higher of the other two moves (the first listed on a tie) and the
    // lower stays as the pivot; with two, the third moves.
    const Corner* mover = nullptr;
    if (lowCount == 1) {
        const Corner* others[2];
        int n = 0;
        for (const Corner& c : t)
            if (!(c.y < ys))
                others[n++] = &c;
        mover = others[1]->y > others[0]->y ? others[1] : others[0];
    } else {
        for (const Corner& c : t)
            if (!(c.y < ys))
                mover = &c;
    }
    const float allowed = terrain_.Zones().GetDigAllowance(mover->i, mover->j, amount);
    if (!(allowed > 0.0f))
        return 0.0f;
    PaintCell(x, z, i, j);
    // The plane through the two staying vertices and the point allowed below the surface at
    // (x, z) meets the mover's place at least that far down, since the dig point lies between the
    // staying edge and the mover: the drop is always the capped one. A dig point on the staying
    // edge (a vertical plane) gets the same.
    MoveVertex(-allowed, mover->i, mover->j);
    return mover->y - MasterY(mover->i, mover->j);
}

bool qwTerrainDigging::IsInsidePolygon(const qwVector3* points, int count, const qwVector3& point)
{
    if (!points || count < 3)
        return false;
    for (int k = 0; k < count; ++k) {
        const qwVector3& a = points[k];
        const qwVector3& b = points[(k + 1) % count];
        // Whole-metre edge deltas, as the vehicles' dead zones were measured.
        const float ez = std::trunc(b.z - a.z), ex = std::trunc(a.x - b.x);
        if (ez * (point.x - a.x) + ex * (point.z - a.z) > 0.0f)
            return false;
    }
    return true;
}

void qwTerrainDigging::SettleDirt(float amount, const qwVector3& min, const qwVector3& max, const qwVector3* points,
                                  int count, const std::vector<qwGridCell>& kept)
{
    if (!terrain_.IsBuilt() || !std::isfinite(amount) || !std::isfinite(min.x) || !std::isfinite(min.z) ||
        !std::isfinite(max.x) || !std::isfinite(max.z))
        return;
    // The index box, clamped to the grid before any loop (in double, so a huge box cannot overflow).
    const double i0d = std::clamp(std::trunc(double(min.x) / double(grid_.cellX)), 0.0, double(grid_.columns));
    const double j0d = std::clamp(std::trunc(double(min.z) / double(grid_.cellZ)), 0.0, double(grid_.rows));
    const double i1d = std::clamp(std::trunc(double(max.x) / double(grid_.cellX)), -1.0, double(grid_.columns - 1));
    const double j1d = std::clamp(std::trunc(double(max.z) / double(grid_.cellZ)), -1.0, double(grid_.rows - 1));
    if (i1d < i0d || j1d < j0d)
        return;
    const int i0 = int(i0d), j0 = int(j0d), i1 = int(i1d), j1 = int(j1d);

    auto outside = [&](int i, int j) {
        for (const qwGridCell& cell : kept)
            if ((i == cell.column || i == cell.column + 1) && (j == cell.row || j == cell.row + 1))
                return false;
        return !IsInsidePolygon(points, count, qwVector3(float(i) * grid_.cellX, 0.0f, float(j) * grid_.cellZ));
    };
    int n = 0;
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j)
            n += outside(i, j) ? 1 : 0;
    const float each = n > 1 ? amount / float(n) : amount;

    std::vector<qwVertexChange> changes;
    changes.reserve(std::size_t(n) * 6);
    const int corners[6][2] = {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            if (!outside(i, j))
                continue;
            for (int c = 0; c < 6; ++c) {
                const int ci = i + corners[c][0], cj = j + corners[c][1];
                if (grid_.Movable(ci, cj))
                    changes.push_back({ci, cj, c == 0 ? each : 0.0f, 0.01f});
            }
        }
    ApplyVertexChanges(changes);
}

void qwTerrainDigging::ApplyVertexChanges(const std::vector<qwVertexChange>& changes)
{
    if (!terrain_.IsBuilt())
        return;
    qwTerrainRender* render = terrain_.Drawing().GetRender();
    for (const qwVertexChange& c : changes) {
        if (!grid_.Movable(c.column, c.row) || !render)
            return;
        qwTerrainQuad* ground = render->GetGround(c.column / kCells, c.row / kCells);
        qwTerrainQuad* overlay = render->GetOverlay(c.column / kCells, c.row / kCells);
        if (!ground || !overlay || ground->GetSubsetCount() == 0)
            return;
        const float dy = std::isfinite(c.dy) ? c.dy : 0.0f;
        const float alpha = std::isfinite(c.alpha) ? c.alpha : 0.0f;
        if (alpha != 0.0f) {
            overlay->SetPainted(true);
            ground->SetForced(true);
        }
        if (dy != 0.0f)
            SetVertexY(c.column, c.row, MasterY(c.column, c.row) + dy);
        if (alpha != 0.0f)
            AddAlpha(c.column, c.row, alpha);
        CopyToQuads(c.column, c.row, true, true);
    }
}
