#pragma once
// One device texture with the name of the image it came from, its size, format and texture
// coordinate rectangle. Shared through the texture cache by reference count; a texture placed on
// a texture page uses the page's device texture and a rectangle of it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "render/math/qwColor.h"
#include "render/scene/qwGraphicsObject.h"
#include "render/images/qwPixelFormat.h"

namespace gfx {
class Device;
class Texture;
} // namespace gfx

class qwImage;
class qwInArchive;

class qwTexture : public qwGraphicsObject
{
public:
    // A blank texture: one level, managed pool, no device texture, rectangle (0, 0, 1, 1).
    qwTexture();
    // Loads the named image; levels 1 means one level, any other value a mip chain.
    qwTexture(const std::string& name, gfx::Device* device, std::uint32_t levels, std::uint32_t usage, gfx::Pool pool);
    ~qwTexture() override;

    std::string GetDescription() const override { return name_; }

    bool Load(const std::string& name, gfx::Device* device, std::uint32_t levels, std::uint32_t usage, gfx::Pool pool);
    // A blank texture filled with 0xFF bytes.
    bool Create(std::uint32_t width, std::uint32_t height, gfx::Device* device, gfx::Format format,
                std::uint32_t levels, std::uint32_t usage, gfx::Pool pool);
    // A one-level texture from a TGA image in an archive (the glyph page of a font file).
    bool LoadTgaFromArchive(qwInArchive& archive, int alphaMode);

    gfx::Result LockRect(std::uint32_t level, gfx::LockedRect* locked, const gfx::Rect* rect, std::uint32_t flags);
    gfx::Result UnlockRect(std::uint32_t level);
    void GetTexCoords(float& uMin, float& vMin, float& uMax, float& vMax) const;
    void SetPageRect(float uMin, float vMin, float uMax, float vMax);
    void RefreshDesc();
    qwColor GetPixel(float u, float v);

    // Total pixels of a mip chain and its level count.
    static std::uint32_t CountMipPixels(std::uint32_t width, std::uint32_t height, std::uint32_t& levels);
    // The top level and every reduced level of this texture's size in one buffer; empty for
    // depths other than 8, 24 and 32 bits.
    std::vector<std::uint8_t> BuildMipmaps(const std::uint8_t* pixels, std::uint32_t bitsPerPixel) const;
    bool UploadImage(qwImage* image, gfx::Device* device, std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                     std::uint32_t alphaBits, std::uint32_t levels, std::uint32_t usage, gfx::Pool pool);
    // Converts packed source pixels into this texture's own format (for pixels written into its
    // locked levels); false, writing nothing, where the converter has no routine for the pair.
    bool ConvertPixels(const void* source, void* destination, std::uint32_t width, std::uint32_t height,
                       std::uint32_t sourceRowLength, std::uint32_t destinationPitch, const qwPixelFormat& sourceFormat,
                       bool flag) const;

    std::uint32_t GetWidth() const { return width_; }
    std::uint32_t GetHeight() const { return height_; }
    bool IsOnPage() const { return onPage_; }
    bool IsCreated() const { return created_; }
    // Whether Load found an image for its name.
    bool IsNamed() const { return named_; }
    // Why a found image did not become a texture.
    const std::string& GetUploadFailure() const { return failure_; }
    const std::string& GetName() const { return name_; }
    gfx::Format GetFormat() const { return format_; }
    gfx::Texture* GetD3DTexture() const { return texture_; }
    std::int32_t GetCacheNumber() const { return cacheNumber_; }
    void SetCacheNumber(std::int32_t number) { cacheNumber_ = number; }
    std::uint32_t GetPageX() const { return pageX_; }
    std::uint32_t GetPageY() const { return pageY_; }
    // Called by the texture pages when they place this texture; the page texture is not retained.
    void SetPagePlacement(gfx::Texture* pageTexture, std::uint32_t x, std::uint32_t y);
    // The texture the font builder creates itself (one reference handed over).
    void AdoptTexture(gfx::Texture* texture);

private:
    void ReleaseDeviceTexture();

    gfx::Texture* texture_ = nullptr; // one reference unless on a page
    std::string name_;
    bool named_ = false;
    bool created_ = false;
    std::int32_t cacheNumber_ = 0;
    std::uint32_t height_ = 0, width_ = 0;
    std::uint32_t levels_ = 1;
    std::uint32_t usage_ = 0;
    gfx::Format format_ = gfx::Format::Unknown;
    gfx::Pool pool_ = gfx::Pool::Managed;
    bool onPage_ = false;
    std::uint32_t pageY_ = 0, pageX_ = 0;
    std::uint32_t pageWidth_ = 0, pageHeight_ = 0; // the rectangle held on the page
    float uMin_ = 0, vMin_ = 0, uMax_ = 1, vMax_ = 1;
    bool mipmapped_ = false;
    std::string failure_ = "the device did not take the image";
};
