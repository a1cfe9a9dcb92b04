#pragma once
// Shared page textures for devices that take only power-of-two or only square textures: an image
// of another size gets a rectangle of a page of its format, usage and pool. Pages fill left to
// right in rows and are never compacted; a removed texture's space is not given back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace gfx {
class Device;
class Texture;
} // namespace gfx

class qwTexture;

struct qwTexturePageEntry
{
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::string name;
};

struct qwTexturePage
{
    gfx::Texture* texture = nullptr; // one reference, released by the manager
    std::uint32_t width = 0, height = 0;
    gfx::Format format = gfx::Format::Unknown;
    std::uint32_t usage = 0;
    gfx::Pool pool = gfx::Pool::Managed;
    std::uint32_t cursorX = 0, rowTop = 0, rowBottom = 0;
    std::vector<qwTexturePageEntry> entries;

    bool TryAdd(qwTexture* texture, std::uint32_t width, std::uint32_t height, gfx::Format format, std::uint32_t usage,
                gfx::Pool pool);
};

class qwTexturePlacer
{
public:
    virtual ~qwTexturePlacer() = default;
    virtual bool FindSpace(std::uint32_t width, std::uint32_t height, std::uint32_t& x, std::uint32_t& y) = 0;
};

// Places rectangles in rows on one page.
class qwRowPlacer : public qwTexturePlacer
{
public:
    explicit qwRowPlacer(qwTexturePage& page) : page_(page) {}
    bool FindSpace(std::uint32_t width, std::uint32_t height, std::uint32_t& x, std::uint32_t& y) override;

private:
    qwTexturePage& page_;
};

// Whether two rectangles share area: empty ones never do, ones that only touch do not.
bool RectsIntersect(const qwTexturePageEntry& a, const qwTexturePageEntry& b);

class qwTexturePageManager
{
public:
    explicit qwTexturePageManager(gfx::Device* device) : device_(device) {}
    virtual ~qwTexturePageManager();

    bool Place(qwTexture* texture, std::uint32_t width, std::uint32_t height, gfx::Format format, std::uint32_t levels,
               std::uint32_t usage, gfx::Pool pool);
    bool Remove(qwTexture* texture);
    // Null when the page texture cannot be made (nothing is added then).
    qwTexturePage* NewPage(gfx::Format format, std::uint32_t usage, gfx::Pool pool);
    const std::vector<std::unique_ptr<qwTexturePage>>& GetPages() const { return pages_; }
    gfx::Device* GetDevice() const { return device_; }

private:
    gfx::Device* device_; // not owned
    std::vector<std::unique_ptr<qwTexturePage>> pages_;
};

// The page manager of the current device, made on first use.
bool PlaceOnTexturePage(qwTexture* texture, std::uint32_t width, std::uint32_t height, gfx::Format format,
                        std::uint32_t levels, std::uint32_t usage, gfx::Pool pool);
bool RemoveFromTexturePage(qwTexture* texture);
qwTexturePageManager* GetTexturePageManager();
// Releases every page (teardown, or before the device goes).
void DestroyTexturePages();
