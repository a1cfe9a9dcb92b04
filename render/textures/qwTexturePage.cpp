/*
 * Packs textures into shared page textures, where each page is one device texture of a single
 * format, usage and pool. Place offers the texture to each existing page in order and makes a new
 * page only when none takes it. A page fills left to right in rows, and each new row starts below
 * the tallest texture of the row before. A placed texture gets its page rectangle as texture
 * coordinates, plus the page's device texture. The manager is created on demand for the current
 * device, and Remove takes out only the entry, so the row cursor never moves back and freed space
 * is not reused.
 */
#include "render/textures/qwTexturePage.h"

#include <algorithm>

#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/textures/qwTexture.h"

namespace {

// Never destroyed: the graphics manager releases the pages, and it may be deleted at exit.
std::unique_ptr<qwTexturePageManager>& g_pages = *new std::unique_ptr<qwTexturePageManager>();

} // namespace

// Empty or inverted rectangles never intersect; otherwise open intervals must overlap on both
// axes, so a right edge of 64 meeting a left edge of 64 is no overlap.
bool RectsIntersect(const qwTexturePageEntry& a, const qwTexturePageEntry& b)
{
    if (a.left >= a.right || a.top >= a.bottom || b.left >= b.right || b.top >= b.bottom)
        return false;
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool qwRowPlacer::FindSpace(std::uint32_t width, std::uint32_t height, std::uint32_t& x, std::uint32_t& y)
{
    qwTexturePage& p = page_;
    // The 64-bit sums keep a huge height from wrapping past the page edge.
    if (std::uint64_t{p.rowTop} + height > p.height)
        return false;
    if (std::uint64_t{p.cursorX} + width > p.width) {
        // Too wide for an empty row, or for any row of this page.
        if (p.cursorX == 0 || width > p.width)
            return false;
        // Example: on a 1024-wide page with cursorX 1000, a 64-wide texture gives 1064 > 1024, so
        // it starts a new row at x 0, y rowBottom.
        x = 0;
        y = p.rowBottom;
        if (std::uint64_t{y} + height > p.height)
            return false;
        p.cursorX = width;
        p.rowTop = p.rowBottom;
    } else {
        x = p.cursorX;
        y = p.rowTop;
        p.cursorX += width;
    }
    // rowBottom follows the tallest texture in the row, so the next row clears all of them.
    p.rowBottom = std::max(p.rowBottom, y + height);
    const qwTexturePageEntry candidate{static_cast<std::int32_t>(x),
                                       static_cast<std::int32_t>(y),
                                       static_cast<std::int32_t>(x + width),
                                       static_cast<std::int32_t>(y + height),
                                       {}};
    // Only rectangles already entered on this page are checked.
    for (const qwTexturePageEntry& e : p.entries)
        if (RectsIntersect(candidate, e))
            return false;
    return true;
}

bool qwTexturePage::TryAdd(qwTexture* tex, std::uint32_t w, std::uint32_t h, gfx::Format f, std::uint32_t u,
                           gfx::Pool p)
{
    // A texture whose format, usage or pool differs from the page's never goes on it.
    if (f != format || u != usage || p != pool)
        return false;
    std::uint32_t x = 0, y = 0;
    auto placer = std::make_unique<qwRowPlacer>(*this);
    if (!placer->FindSpace(w, h, x, y))
        return false;
    entries.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(x + w),
                       static_cast<std::int32_t>(y + h), tex->GetName()});
    // Example: x 256 and w 128 on a 1024-wide page give uMin 0.25 and uMax 0.375.
    const float pw = static_cast<float>(width), ph = static_cast<float>(height);
    tex->SetPageRect(x / pw, y / ph, (x + w) / pw, (y + h) / ph);
    tex->SetPagePlacement(texture, x, y);
    return true;
}

// Each page holds the one reference its CreateTexture call returned.
qwTexturePageManager::~qwTexturePageManager()
{
    for (auto& page : pages_)
        if (page->texture)
            page->texture->Release();
}

qwTexturePage* qwTexturePageManager::NewPage(gfx::Format format, std::uint32_t usage, gfx::Pool pool)
{
    if (device_ == nullptr)
        return nullptr;
    gfx::Caps caps;
    device_->GetDeviceCaps(&caps);
    auto page = std::make_unique<qwTexturePage>();
    // Pages are 1024 by 1024, or the device maximum where that is smaller.
    page->width = std::min(caps.maxTextureWidth, 1024u);
    page->height = std::min(caps.maxTextureHeight, 1024u);
    page->format = format;
    page->usage = usage;
    page->pool = pool;
    // On failure the new page is dropped and the page list is left unchanged.
    if (gfx::Failed(device_->CreateTexture(page->width, page->height, 1, usage, format, pool, &page->texture)) ||
        page->texture == nullptr)
        return nullptr;
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

bool qwTexturePageManager::Place(qwTexture* texture, std::uint32_t width, std::uint32_t height, gfx::Format format,
                                 std::uint32_t, std::uint32_t usage, gfx::Pool pool)
{
    for (auto& page : pages_)
        if (page->TryAdd(texture, width, height, format, usage, pool))
            return true;
    qwTexturePage* page = NewPage(format, usage, pool);
    // Even a fresh page refuses a texture larger than the page.
    return page != nullptr && page->TryAdd(texture, width, height, format, usage, pool);
}

bool qwTexturePageManager::Remove(qwTexture* texture)
{
    for (auto& page : pages_) {
        // Entries are matched by texture name; the first match in page order is erased.
        auto it = std::find_if(page->entries.begin(), page->entries.end(),
                               [&](const qwTexturePageEntry& e) { return e.name == texture->GetName(); });
        if (it != page->entries.end()) {
            page->entries.erase(it);
            return true;
        }
    }
    return false;
}

qwTexturePageManager* GetTexturePageManager()
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    gfx::Device* device = gm ? gm->GetDevice() : nullptr;
    // Pages of an earlier device hold that device alive until they go; a new device starts afresh.
    if (g_pages && g_pages->GetDevice() != device)
        g_pages.reset();
    if (!g_pages && device)
        g_pages = std::make_unique<qwTexturePageManager>(device);
    return g_pages.get();
}

bool PlaceOnTexturePage(qwTexture* texture, std::uint32_t width, std::uint32_t height, gfx::Format format,
                        std::uint32_t levels, std::uint32_t usage, gfx::Pool pool)
{
    qwTexturePageManager* pages = GetTexturePageManager();
    return pages && pages->Place(texture, width, height, format, levels, usage, pool);
}

bool RemoveFromTexturePage(qwTexture* texture)
{
    // Never creates a manager; false when none exists.
    return g_pages && g_pages->Remove(texture);
}

void DestroyTexturePages()
{
    // The manager's destructor releases every page's device texture.
    g_pages.reset();
}
