/*
 * Turns the terrain's grid into drawn quads and draws them each frame. BuildQuads makes one ground
 * and one overlay quad per block of kQuadCells x kQuadCells cells and links each to its neighbours
 * in the same layer. BuildMaterials cuts the colour map into one tile per quad and sets up every
 * subset's texture stages. Render then runs Cull, ChooseLevels, Stitch and Draw in that order.
 * These four steps share visible_, the indices of this frame's visible full quads. Index k names
 * the same block in ground_, overlay_ and tiles_.
 */
#include "world/terrain/qwTerrainRender.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "render/images/qwImage.h"
#include "render/images/qwImageBytes.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTextureCache.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "world/base/WorldEnvironment.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainQuad.h"

namespace {

// Case-insensitive suffix test. Only the name's tail is lowered, so the ending must be written in
// lower case: "Map.BMP" matches ".bmp".
bool EndsWith(const std::string& name, const char* ending)
{
    const std::size_t n = std::strlen(ending);
    if (name.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != ending[i])
            return false;
    return true;
}

// The quad's colour tile, which is null when there is no map, plus the detail texture named by
// string and combined with DoubleModulate. Ambient is full white.
void SetUpGround(qwMaterial& m, qwTexture* tile, const std::string& detail, bool lit)
{
    m.lighting = lit;
    m.blend = false;
    m.AddTextureStage(tile, 1, qwTextureStage::Modulate, 0, true, true);
    m.AddTextureStageByName(detail, true, 1, qwTextureStage::DoubleModulate, 1, false, false);
    m.SetAmbient(1, 1, 1, 1);
}

void SetUpOverlay(qwMaterial& m, const std::string& texture, bool lit)
{
    m.lighting = lit;
    m.AddTextureStageByName(texture, true, 1, qwTextureStage::Modulate, 0, false, false);
    // Source alpha over inverse source alpha without alpha test, drawn in place over its ground.
    m.blend = true;
    m.blendMode = 0;
    m.sorted = true;
    m.drawInPlace = true;
    m.SetAmbient(1, 1, 1, 1);
}

} // namespace

qwTerrainRender::qwTerrainRender(qwTerrain& owner) : owner_(owner)
{
    name_ = "TerrainRender";
    sortKey_ = kSortKey;
}

// Detach releases the quads. Each non-null tile then gives back its one cache reference. Null
// entries are tiles whose creation failed.
qwTerrainRender::~qwTerrainRender()
{
    Detach();
    for (qwTexture* t : tiles_)
        if (t)
            qwTextureCache::ReleaseTexture(t);
}

// Drops the reference BuildQuads took on each quad, then empties the arrays and zeroes the counts.
// After that, GetGround and GetOverlay return null and Render's loops have nothing to visit. The
// tiles stay until the destructor.
void qwTerrainRender::Detach()
{
    for (qwTerrainQuad* q : ground_)
        q->Release();
    for (qwTerrainQuad* q : overlay_)
        q->Release();
    ground_.clear();
    overlay_.clear();
    visible_.clear();
    quadsX_ = quadsZ_ = 0;
}

// A larger divisor moves the coarser levels farther out. At a view distance of 100, setting 0
// gives 12 steps and setting 2 gives 2.
float qwTerrainRender::LODDivisor(int graphicDetail)
{
    switch (graphicDetail) {
    case 0:
        return 8.0f;
    case 1:
        return 15.0f;
    case 2:
        return 40.0f;
    default:
        return 10.0f;
    }
}

// Row-major lookup. Any coordinate outside the quads gives null, so callers can ask for neighbours
// past an edge.
qwTerrainQuad* qwTerrainRender::GetGround(int qx, int qz) const
{
    if (qx < 0 || qz < 0 || qx >= quadsX_ || qz >= quadsZ_)
        return nullptr;
    return ground_[std::size_t(qz) * std::size_t(quadsX_) + std::size_t(qx)];
}

qwTerrainQuad* qwTerrainRender::GetOverlay(int qx, int qz) const
{
    if (qx < 0 || qz < 0 || qx >= quadsX_ || qz >= quadsZ_)
        return nullptr;
    return overlay_[std::size_t(qz) * std::size_t(quadsX_) + std::size_t(qx)];
}

bool qwTerrainRender::BuildQuads(int levels)
{
    const int cellsX = owner_.Grid().columns - 1, cellsZ = owner_.Grid().rows - 1;
    constexpr int kCells = qwTerrain::kQuadCells;
    // Rounds the cell counts up. A grid of 100 columns has 99 cells; with 32-cell quads that is
    // (99 + 31) / 32 = 4 quads, the last only 3 cells wide.
    quadsX_ = (cellsX + kCells - 1) / kCells;
    quadsZ_ = (cellsZ + kCells - 1) / kCells;
    bool ok = true;
    for (int layer : {qwTerrain::kGround, qwTerrain::kOverlay}) {
        std::vector<qwTerrainQuad*>& quads = layer == qwTerrain::kGround ? ground_ : overlay_;
        quads.reserve(std::size_t(quadsX_) * std::size_t(quadsZ_));
        for (int qz = 0; qz < quadsZ_; ++qz)
            for (int qx = 0; qx < quadsX_; ++qx) {
                const int c0 = qx * kCells, r0 = qz * kCells;
                auto* quad = new qwTerrainQuad(owner_, layer, c0, r0, std::min(cellsX - c0, kCells),
                                               std::min(cellsZ - r0, kCells));
                // The reference that Detach later releases.
                quad->Retain();
                // BuildGeometry runs before the && so every quad is built and stored even after an
                // earlier failure. The result only reports it.
                ok = quad->BuildGeometry(levels) && ok;
                quads.push_back(quad);
            }
        // Linking waits until every quad of the layer exists. Slots past the grid's edges stay
        // null.
        for (int qz = 0; qz < quadsZ_; ++qz)
            for (int qx = 0; qx < quadsX_; ++qx) {
                qwTerrainQuad* quad = quads[std::size_t(qz) * std::size_t(quadsX_) + std::size_t(qx)];
                auto at = [&](int x, int z) { return quads[std::size_t(z) * std::size_t(quadsX_) + std::size_t(x)]; };
                if (qx > 0)
                    quad->SetNeighbour(qwTerrainQuad::Left, at(qx - 1, qz));
                if (qx + 1 < quadsX_)
                    quad->SetNeighbour(qwTerrainQuad::Right, at(qx + 1, qz));
                if (qz + 1 < quadsZ_)
                    quad->SetNeighbour(qwTerrainQuad::Next, at(qx, qz + 1));
                if (qz > 0)
                    quad->SetNeighbour(qwTerrainQuad::Previous, at(qx, qz - 1));
            }
    }
    return ok;
}

void qwTerrainRender::MakeTiles(const std::string& colourMap)
{
    // Without its colour map the ground is drawn in its detail texture alone; the map is named.
    auto refuse = [&colourMap](const std::string& cause) {
        qw::ReportAssetOnce(colourMap, "[qwTerrain] : the colour map " + colourMap + " is not used: " + cause + "\n");
    };
    // No map means no tiles and no report, so subsets get a null tile.
    if (colourMap.empty())
        return;
    if (!EndsWith(colourMap, ".bmp") && !EndsWith(colourMap, ".tga"))
        return refuse("it is neither a BMP nor a TGA image");
    qwImage* image = qwImageList::Acquire(colourMap);
    if (!image) {
        const std::string problem = qw::DescribeFileProblem(colourMap, qw::kMaxImageFileBytes);
        return refuse(problem.empty() ? "it is not an image the game reads" : problem);
    }
    const std::uint32_t width = image->GetWidth(), height = image->GetHeight();
    const std::uint32_t bits = image->GetBitsPerPixel();
    const std::uint8_t* pixels = image->GetPixels();
    // Recorded even when the image is refused below.
    colourMapWidth_ = float(width);
    // Integer division drops leftover pixels. A width of 1030 over 4 quads gives 257-pixel tiles,
    // leaving 2 columns unused.
    const int tw = int(width) / std::max(quadsX_, 1), th = int(height) / std::max(quadsZ_, 1);
    if (bits != 24 && bits != 32)
        refuse("it is a " + std::to_string(bits) + "-bit image; a colour map is 24- or 32-bit");
    else if (tw <= 0 || th <= 0)
        refuse("it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, fewer than the ground's " +
               std::to_string(quadsX_) + " x " + std::to_string(quadsZ_) + " blocks");
    // Repeats the refusal tests so a refused image falls through to the release below.
    if ((bits == 24 || bits == 32) && pixels && tw > 0 && th > 0 && quadsX_ > 0 && quadsZ_ > 0) {
        tileWidth_ = tw;
        tileHeight_ = th;
        const std::size_t bytes = bits / 8;
        // Source rows are read width x bytes apart with no padding. Only the first three bytes of
        // each pixel are copied.
        const std::size_t rowBytes = std::size_t(width) * bytes;
        std::uint32_t levels = 0;
        qwTexture::CountMipPixels(std::uint32_t(tw), std::uint32_t(th), levels);
        const qwPixelFormat bgr{24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0};
        // One staging buffer is reused for every tile.
        std::vector<std::uint8_t> tile(std::size_t(tw) * std::size_t(th) * 3);
        tiles_.reserve(std::size_t(quadsX_) * std::size_t(quadsZ_));
        for (int qz = 0; qz < quadsZ_; ++qz)
            for (int qx = 0; qx < quadsX_; ++qx) {
                // 32-bit pixels lose their alpha.
                for (int y = 0; y < th; ++y) {
                    // Row qz x th + y of the map, starting at column qx x tw. For example, qz 1
                    // with th 250 starts at map row 250.
                    const std::uint8_t* from = pixels +
                                               (std::size_t(qz) * std::size_t(th) + std::size_t(y)) * rowBytes +
                                               std::size_t(qx) * std::size_t(tw) * bytes;
                    std::uint8_t* to = tile.data() + std::size_t(y) * std::size_t(tw) * 3;
                    for (int x = 0; x < tw; ++x)
                        std::memcpy(to + std::size_t(x) * 3, from + std::size_t(x) * bytes, 3);
                }
                qwTexture* texture = qwTextureCache::CreateTexture(std::uint32_t(tw), std::uint32_t(th), levels);
                // Pushed even when null, so tiles_ stays aligned with ground_ by index.
                tiles_.push_back(texture);
                if (!texture)
                    continue;
                const std::vector<std::uint8_t> chain = texture->BuildMipmaps(tile.data(), 24);
                const std::uint8_t* source = chain.data();
                std::uint32_t w = std::uint32_t(tw), h = std::uint32_t(th);
                // The chain is read as levels packed back to back, each w x h x 3 bytes. A 250 x
                // 250 tile is followed by 125 x 125, then 62 x 62.
                for (std::uint32_t level = 0; level < levels && !chain.empty(); ++level) {
                    gfx::LockedRect locked;
                    // A level that fails to lock is skipped, but the source still advances past
                    // it.
                    if (gfx::Succeeded(texture->LockRect(level, &locked, nullptr, 0))) {
                        texture->ConvertPixels(source, locked.bits, w, h, 0, std::uint32_t(locked.pitch), bgr, false);
                        texture->UnlockRect(level);
                    }
                    source += std::size_t(w) * h * 3;
                    w /= 2;
                    h /= 2;
                }
            }
    }
    qwImageList::Release(image);
}

void qwTerrainRender::BuildMaterials(const std::string& colourMap, const std::string& detailTexture,
                                     const std::string& overlayTexture, bool lit)
{
    MakeTiles(colourMap);
    // With fewer tiles than quads, or none, the remaining quads get a null tile. Every subset of a
    // quad, at every level, gets the same setup.
    for (std::size_t k = 0; k < ground_.size(); ++k) {
        qwTexture* tile = k < tiles_.size() ? tiles_[k] : nullptr;
        for (const auto& subset : ground_[k]->Subsets())
            SetUpGround(subset->material, tile, detailTexture, lit);
        for (const auto& subset : overlay_[k]->Subsets())
            SetUpOverlay(subset->material, overlayTexture, lit);
    }
}

bool qwTerrainRender::Render(qwRenderContext& ctx)
{
    // Falls back to the singleton manager. With no manager or no device, nothing is culled or
    // drawn but the call still reports success.
    qwGraphicsManager* gm = ctx.manager ? ctx.manager : qwGraphicsManager::GetInstance();
    if (!gm || !ctx.device)
        return true;
    Cull(*gm);
    ChooseLevels(WorldEnvironment::Get().App().GetGraphicDetail());
    // Stitch depends on this frame's SetLOD calls, which mark changed quads and their neighbours
    // dirty.
    Stitch();
    Draw(ctx, *gm);
    return true;
}

void qwTerrainRender::Cull(const qwGraphicsManager& manager)
{
    visible_.clear();
    for (std::size_t k = 0; k < ground_.size(); ++k) {
        qwTerrainQuad* g = ground_[k];
        // Partial quads take no part in culling, level choice or stitching. Draw culls them on its
        // own.
        if (!g->IsFull())
            continue;
        float distance = 0.0f;
        const bool visible = manager.IsSphereVisible(g->GetCentre(), g->GetBoundRadius(), &distance);
        g->SetVisibleNow(visible);
        overlay_[k]->SetVisibleNow(visible);
        // Only the ground quad keeps the distance; ChooseLevels reads it from there.
        g->SetViewDistance(distance);
        if (visible)
            visible_.push_back(int(k));
    }
    stats_.visible = int(visible_.size());
}

void qwTerrainRender::ChooseLevels(int graphicDetail)
{
    const float divisor = LODDivisor(graphicDetail);
    for (int k : visible_) {
        qwTerrainQuad* g = ground_[std::size_t(k)];
        int lod = 0;
        if (!g->IsForced()) {
            // Distance 47 with divisor 15 truncates to 3. That is capped at 64 before the int
            // conversion, then clamped to GetLevelCount() - 1. Forced quads stay at level 0.
            const float steps = std::trunc(g->GetViewDistance() / divisor);
            lod = steps > 0.0f ? int(std::min(steps, 64.0f)) : 0;
            lod = std::clamp(lod, 0, g->GetLevelCount() - 1);
        }
        g->SetLOD(lod);
        // The overlay gets the ground's level so the two layers stay matched.
        overlay_[std::size_t(k)]->SetLOD(lod);
    }
}

void qwTerrainRender::Stitch()
{
    stats_.restitched = 0;
    for (int k : visible_) {
        qwTerrainQuad* g = ground_[std::size_t(k)];
        qwTerrainQuad* o = overlay_[std::size_t(k)];
        if (g->IsDirty()) {
            g->Restitch();
            ++stats_.restitched;
        }
        // After its ring is rebuilt, the overlay is laid on the ground quad's surface at the
        // shared level. This call also counts toward restitched.
        if (o->IsDirty()) {
            o->Restitch();
            o->FitOverlayToLOD(*g);
            ++stats_.restitched;
        }
    }
}

void qwTerrainRender::Draw(qwRenderContext& ctx, const qwGraphicsManager& manager)
{
    for (int k : visible_) {
        qwTerrainQuad* g = ground_[std::size_t(k)];
        qwTerrainQuad* o = overlay_[std::size_t(k)];
        // A ground quad draws the subset of its own level. An overlay is drawn only once painted,
        // and always from subset 0.
        if (qwMeshSubset* s = g->GetSubset(g->GetLOD()))
            g->DrawSubset(ctx.device, *s, world_);
        if (o->IsPainted())
            if (qwMeshSubset* s = o->GetSubset(0))
                o->DrawSubset(ctx.device, *s, world_);
    }
    // Partial quads at the far edges draw at full detail with their own lists.
    for (std::size_t k = 0; k < ground_.size(); ++k) {
        qwTerrainQuad* g = ground_[k];
        // Culled here without a distance. A partial quad has only subset 0.
        if (g->IsFull() || !manager.IsSphereVisible(g->GetCentre(), g->GetBoundRadius()))
            continue;
        if (qwMeshSubset* s = g->GetSubset(0))
            g->DrawSubset(ctx.device, *s, world_);
        if (overlay_[k]->IsPainted())
            if (qwMeshSubset* s = overlay_[k]->GetSubset(0))
                overlay_[k]->DrawSubset(ctx.device, *s, world_);
    }
}
