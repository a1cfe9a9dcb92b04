/*
 * Turns images into device textures. Load acquires a named image and hands it to UploadImage,
 * which expands palette images to 24 bits, picks the device format and halves the pixels until
 * they fit the device limits. It then either places them on a shared texture page, when the device
 * wants power-of-two or square sides the image lacks, or creates its own texture, builds a
 * box-filtered mip chain when asked, and converts each level into it. Create makes a texture of a
 * given size with every byte of its first level set to 0xFF, and LoadTgaFromArchive fills one from
 * a glyph page. A texture on a page shares the page's device texture, which it never releases, and
 * its locks and reads are offset to its rectangle there.
 */
#include "render/textures/qwTexture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/Device.h"
#include "render/images/qwBmpImage.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/images/qwImage.h"
#include "render/images/qwPixelConversion.h"
#include "render/textures/qwTextureCache.h"
#include "render/textures/qwTexturePage.h"
#include "render/images/qwTgaImage.h"

namespace {

bool IsPow2(std::uint32_t v)
{
    // Zero is not a power of two, so a zero-length side counts as needing a page on a power-of-two
    // device.
    return v != 0 && std::has_single_bit(v);
}

std::uint32_t RoundUpPow2(std::uint32_t v)
{
    // Both 0 and 1 give 1; any other value rounds up to the next power of two, so 600 gives 1024.
    return v < 2 ? 1 : std::bit_ceil(v);
}

qwPixelFormat DescriptionOf(gfx::Format format)
{
    // The manager's description of a device format: the bit count and channel masks the pixel
    // conversion works from.
    qwPixelFormat f;
    qwGraphicsManager::GetFormatDescription(format, f);
    return f;
}

gfx::Format ChooseFormat(std::uint32_t bits, std::uint32_t alphaBits)
{
    // Without a graphics manager the format is Unknown.
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    return gm ? gm->ChooseTextureFormat(bits, alphaBits) : gfx::Format::Unknown;
}

// One reduced level from the previous one, whose rows are prevWidth texels wide.
void ReduceLevel(const std::uint8_t* prev, std::uint32_t prevWidth, std::uint8_t* out, std::uint32_t width,
                 std::uint32_t height, std::uint32_t bytes)
{
    // Output row y reads source rows 2y and 2y+1, and texel x reads source texels 2x and 2x+1.
    // Each channel is the integer mean of the four, so 10, 20, 30 and 41 give 101 / 4 = 25.
    const std::size_t prevPitch = std::size_t{prevWidth} * bytes;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* top = prev + std::size_t{2 * y} * prevPitch;
        const std::uint8_t* below = top + prevPitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* o = out + (std::size_t{y} * width + x) * bytes;
            const std::size_t l = std::size_t{2 * x} * bytes;
            // (2a + 2b) / 4 is the mean of a texel and the one below it, so 10 and 21 give 62 / 4
            // = 15.
            if (bytes == 1) {
                // The right-hand neighbour has never been part of the 8-bit filter.
                o[0] = static_cast<std::uint8_t>((2 * top[l] + 2 * below[l]) / 4);
                continue;
            }
            for (std::uint32_t c = 0; c < bytes; ++c)
                o[c] = static_cast<std::uint8_t>(
                    (top[l + c] + top[l + bytes + c] + below[l + c] + below[l + bytes + c]) / 4);
        }
    }
}

// Halves packed pixels (2 x 2 box for 24 and 32 bits, the top-left texel otherwise).
std::vector<std::uint8_t> Halve(const std::uint8_t* src, std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                std::uint32_t& newWidth, std::uint32_t& newHeight)
{
    const std::uint32_t bytes = bits / 8;
    // Sides halve rounding down and never go below 1, so 5x1 becomes 2x1.
    newWidth = std::max(1u, width / 2);
    newHeight = std::max(1u, height / 2);
    std::vector<std::uint8_t> out(std::size_t{newWidth} * newHeight * bytes);
    // Pixels of 24 or 32 bits at least 2x2 are box-filtered. Other depths, and images one texel
    // thin, keep every second texel, with the index clamped to the last row or column.
    if ((bits == 24 || bits == 32) && width >= 2 && height >= 2) {
        ReduceLevel(src, width, out.data(), newWidth, newHeight, bytes);
        return out;
    }
    for (std::uint32_t y = 0; y < newHeight; ++y)
        for (std::uint32_t x = 0; x < newWidth; ++x)
            std::memcpy(&out[(std::size_t{y} * newWidth + x) * bytes],
                        src + (std::size_t{std::min(2 * y, height - 1)} * width + std::min(2 * x, width - 1)) * bytes,
                        bytes);
    return out;
}

// The texels of a font file's 16-bit glyph page.
constexpr qwPixelFormat GlyphPageTexels{16, 0x0F00, 0x00F0, 0x000F, 0xF000, 4, 0};
// The layout palette images are expanded into before upload.
constexpr qwPixelFormat Bgr24{24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0};

// An image larger than the device takes is halved until it fits (or cannot be halved further):
// the pixels to upload, in held where they are new, with w and h their size.
const std::uint8_t* ShrinkToFit(const std::uint8_t* source, std::uint32_t& w, std::uint32_t& h, std::uint32_t bits,
                                const gfx::Caps& caps, std::vector<std::uint8_t>& held)
{
    // The loop stops once both sides fit, once either side is 1, or for depths below 8 bits. The
    // caller must therefore check the limits again: 4096x1 against a 2048 limit stays 4096 wide.
    while ((w > caps.maxTextureWidth || h > caps.maxTextureHeight) && w > 1 && h > 1 && bits >= 8) {
        std::uint32_t nw = 0, nh = 0;
        held = Halve(source, w, h, bits, nw, nh);
        source = held.data();
        w = nw;
        h = nh;
    }
    return source;
}

} // namespace

qwTexture::qwTexture() = default;

qwTexture::qwTexture(const std::string& name, gfx::Device* device, std::uint32_t levels, std::uint32_t usage,
                     gfx::Pool pool)
{
    // Any level count other than 1, including 0, asks for mipmaps.
    mipmapped_ = levels != 1;
    Load(name, device, levels, usage, pool);
}

qwTexture::~qwTexture()
{
    // The cache entry and the page placement go first, then the device texture.
    qwTextureCache::Forget(this);
    if (onPage_)
        RemoveFromTexturePage(this);
    ReleaseDeviceTexture();
}

void qwTexture::ReleaseDeviceTexture()
{
    if (texture_ == nullptr)
        return;
    // A new texture at the same address must be sent to the device again.
    if (qwGraphicsManager* gm = qwGraphicsManager::GetInstance())
        gm->OnTextureDestroyed(texture_);
    // A page's device texture belongs to the page, so only the pointer is dropped.
    if (!onPage_)
        texture_->Release();
    texture_ = nullptr;
    created_ = false;
}

void qwTexture::AdoptTexture(gfx::Texture* texture)
{
    // Any earlier texture is released first; the new pointer is stored as given, with no reference
    // added here, and is released when this object lets it go.
    ReleaseDeviceTexture();
    texture_ = texture;
    created_ = texture != nullptr;
}

bool qwTexture::Load(const std::string& name, gfx::Device* device, std::uint32_t levels, std::uint32_t usage,
                     gfx::Pool pool)
{
    if (device == nullptr)
        return false;
    // The old device texture goes before the image is looked up, so a failed load leaves this
    // object without one.
    ReleaseDeviceTexture();
    qwImage* image = qwImageList::Acquire(name);
    if (image == nullptr)
        return false;
    width_ = image->GetWidth();
    height_ = image->GetHeight();
    levels_ = levels;
    usage_ = usage;
    pool_ = pool;
    // UploadImage later stores the format it actually chooses, which for a palette image is picked
    // for 24 bits.
    format_ = ChooseFormat(image->GetBitsPerPixel(), image->GetAlphaBits());
    name_ = name;
    named_ = true;
    // The upload's own result is not returned. True means the image was found, and created_ shows
    // whether a device texture was filled.
    UploadImage(image, device, width_, height_, image->GetBitsPerPixel(), image->GetAlphaBits(), levels, usage, pool);
    qwImageList::Release(image);
    return true;
}

bool qwTexture::Create(std::uint32_t width, std::uint32_t height, gfx::Device* device, gfx::Format format,
                       std::uint32_t levels, std::uint32_t usage, gfx::Pool pool)
{
    if (device == nullptr)
        return false;
    ReleaseDeviceTexture();
    mipmapped_ = levels != 1;
    levels_ = levels;
    usage_ = usage;
    format_ = format;
    pool_ = pool;
    width_ = width;
    height_ = height;

    // The requested size becomes the device size: rounded up to powers of two where required,
    // squared to the larger side, then clamped to the maximum. For example, 300x100 on a
    // power-of-two, square-only device becomes 512x512, while width_ and height_ keep 300x100.
    gfx::Caps caps;
    device->GetDeviceCaps(&caps);
    std::uint32_t w = width, h = height;
    if (caps.textureCaps & gfx::caps::TexPow2) {
        w = RoundUpPow2(w);
        h = RoundUpPow2(h);
    }
    if (caps.textureCaps & gfx::caps::TexSquareOnly)
        w = h = std::max(w, h);
    w = std::min(w, caps.maxTextureWidth);
    h = std::min(h, caps.maxTextureHeight);
    gfx::Texture* texture = nullptr;
    if (gfx::Failed(device->CreateTexture(w, h, levels, usage, format, pool, &texture)) || texture == nullptr)
        return false;
    texture_ = texture;
    gfx::LockedRect locked;
    // If level 0 cannot be locked, the new texture is released at once and created_ stays false.
    if (gfx::Failed(texture->LockRect(0, &locked, nullptr, gfx::lock::NoSysLock))) {
        ReleaseDeviceTexture();
        return false;
    }
    // Only level 0 is filled, pitch times height bytes, so any padding at the row ends is set too.
    std::memset(locked.bits, 0xFF, static_cast<std::size_t>(locked.pitch) * h);
    texture->UnlockRect(0);
    created_ = true;
    return true;
}

bool qwTexture::LoadTgaFromArchive(qwInArchive& archive, int alphaMode)
{
    qwTgaImage image;
    if (!image.ReadArchive(archive))
        return false;
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    gfx::Device* device = gm ? gm->GetDevice() : nullptr;
    const std::uint32_t bits = image.GetBitsPerPixel();
    // alphaMode 1 asks for no alpha bits; any other value asks for 4.
    const gfx::Format format = ChooseFormat(bits, alphaMode == 1 ? 0 : 4);
    if (!Create(image.GetWidth(), image.GetHeight(), device, format, 1, 0, gfx::Pool::Managed))
        return true; // the image was read; the font keeps a page without texture
    gfx::LockedRect locked;
    // Failing to lock also keeps the page without pixels, but the read still counts as a success.
    if (gfx::Failed(texture_->LockRect(0, &locked, nullptr, gfx::lock::NoSysLock)))
        return true;
    gfx::SurfaceDesc desc;
    texture_->GetLevelDesc(0, &desc);
    // Only the overlap of image and texture is written: the texture may be smaller after clamping
    // or larger after rounding up, and then keeps the 0xFF fill beyond the image.
    const std::uint32_t w = std::min(image.GetWidth(), desc.width);
    const std::uint32_t h = std::min(image.GetHeight(), desc.height);
    const std::uint32_t srcBytes = bits / 8;
    const std::uint32_t dstBytes = gfx::FormatBytes(format);
    const std::uint8_t* src = image.GetPixels();
    auto* dst = static_cast<std::uint8_t*>(locked.bits);
    const qwPixelFormat dstFormat = DescriptionOf(format);
    for (std::uint32_t y = 0; y < h; ++y) {
        // Source rows are packed at the image width; destination rows follow the locked pitch.
        const std::uint8_t* s = src + std::size_t{y} * image.GetWidth() * srcBytes;
        std::uint8_t* d = dst + static_cast<std::size_t>(locked.pitch) * y;
        if (bits == 32) {
            // Pages of 32 bits are read as X8R8G8B8: their own alpha is not used.
            ::ConvertPixels(s, d, w, 1, 0, locked.pitch, qwPixelFormat{32, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0}, dstFormat);
        } else if (format == (bits == 16 ? gfx::Format::A4R4G4B4 : gfx::Format::R8G8B8)) {
            // When the chosen format is the page's own layout, the row is copied byte for byte.
            std::memcpy(d, s, std::size_t{w} * srcBytes);
        } else if (bits == 24) {
            ::ConvertPixels(s, d, w, 1, 0, locked.pitch, image.GetPixelFormat(), dstFormat);
        } else if (dstBytes == 2) {
            // Another 16-bit format where the device has no A4R4G4B4: converted, not copied.
            ::ConvertPixels(s, d, w, 1, 0, locked.pitch, GlyphPageTexels, dstFormat);
        } else if (bits == 16 && dstBytes == 4) {
            // An A4R4G4B4 page on a device without 16-bit textures: each nibble times 17.
            for (std::uint32_t x = 0; x < w; ++x) {
                // Each texel is read low byte first, and channel n lands in byte n, so the
                // A4R4G4B4 order carries over to 8-bit channels. A nibble of 0xF becomes 255 and a
                // nibble of 0x8 becomes 136.
                const std::uint32_t t = s[2 * x] | (s[2 * x + 1] << 8);
                std::uint32_t out = 0;
                for (int n = 0; n < 4; ++n)
                    out |= (((t >> (4 * n)) & 0xF) * 17) << (8 * n);
                std::memcpy(d + 4 * x, &out, 4);
            }
        }
    }
    texture_->UnlockRect(0);
    return true;
}

gfx::Result qwTexture::LockRect(std::uint32_t level, gfx::LockedRect* locked, const gfx::Rect* rect,
                                std::uint32_t flags)
{
    // Without a device texture the lock and unlock calls return Fail instead of calling through a
    // null pointer.
    return texture_ ? texture_->LockRect(level, locked, rect, flags) : gfx::Fail;
}

gfx::Result qwTexture::UnlockRect(std::uint32_t level)
{
    return texture_ ? texture_->UnlockRect(level) : gfx::Fail;
}

void qwTexture::GetTexCoords(float& uMin, float& vMin, float& uMax, float& vMax) const
{
    uMin = uMin_;
    vMin = vMin_;
    uMax = uMax_;
    vMax = vMax_;
}

void qwTexture::SetPageRect(float uMin, float vMin, float uMax, float vMax)
{
    uMin_ = uMin;
    vMin_ = vMin;
    uMax_ = uMax;
    vMax_ = vMax;
    // Marking the texture as on a page makes locks, uploads and GetPixel address its rectangle,
    // and keeps the shared device texture from being released by this object.
    onPage_ = true;
}

void qwTexture::SetPagePlacement(gfx::Texture* pageTexture, std::uint32_t x, std::uint32_t y)
{
    // pageX_ and pageY_ are the texel origin that locks and GetPixel offset by.
    texture_ = pageTexture;
    pageX_ = x;
    pageY_ = y;
}

void qwTexture::RefreshDesc()
{
    gfx::SurfaceDesc desc;
    // Reads back the first level's actual properties, which can differ from the request after
    // rounding or clamping; without a texture, or if the query fails, the fields stay as they
    // were.
    if (texture_ == nullptr || gfx::Failed(texture_->GetLevelDesc(0, &desc)))
        return;
    format_ = desc.format;
    usage_ = desc.usage;
    pool_ = desc.pool;
    width_ = desc.width;
    height_ = desc.height;
}

qwColor qwTexture::GetPixel(float u, float v)
{
    qwColor white;
    if (texture_ == nullptr)
        return white;
    // On a page the texture holds its rectangle there, which may be a halved copy of the image.
    std::uint32_t width = onPage_ ? pageWidth_ : width_, height = onPage_ ? pageHeight_ : height_;
    // An own texture can be smaller than the image after clamping, so the read is kept within the
    // first level.
    if (!onPage_) {
        gfx::SurfaceDesc desc;
        if (gfx::Succeeded(texture_->GetLevelDesc(0, &desc))) {
            width = std::min(width, desc.width);
            height = std::min(height, desc.height);
        }
    }
    if (width == 0 || height == 0)
        return white;
    // Coordinates from 0 to 1 map to texels by truncation, clamped at both ends. With a width of
    // 64, u = 0.5 gives 32, u = 1 gives 63, and a negative or NaN u gives 0.
    auto clampTo = [](float f, std::uint32_t size) {
        const float p = f * static_cast<float>(size);
        if (!(p > 0.0f))
            return 0u;
        return p >= static_cast<float>(size) ? size - 1 : static_cast<std::uint32_t>(p);
    };
    const std::uint32_t x = clampTo(u, width);
    const std::uint32_t y = clampTo(v, height);
    // On a page only the image's rectangle is locked, so x and y count from its corner.
    gfx::Rect rect{static_cast<std::int32_t>(pageX_), static_cast<std::int32_t>(pageY_),
                   static_cast<std::int32_t>(pageX_ + width), static_cast<std::int32_t>(pageY_ + height)};
    gfx::LockedRect locked;
    if (gfx::Failed(
            texture_->LockRect(0, &locked, onPage_ ? &rect : nullptr, gfx::lock::NoSysLock | gfx::lock::ReadOnly)))
        return white;
    const qwPixelFormat f = DescriptionOf(format_);
    // Formats below 8 bits count as one byte, and at most four bytes go into the word.
    const std::uint32_t bytes = std::max(1u, f.bitsPerPixel / 8);
    std::uint32_t word = 0;
    std::memcpy(&word,
                static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::size_t>(locked.pitch) * y +
                    std::size_t{x} * bytes,
                std::min<std::uint32_t>(bytes, 4));
    texture_->UnlockRect(0);
    // A channel is its masked bits shifted down and divided by the mask's full value: mask 0x0F00
    // with bits 0x0800 gives 8 / 15. A zero mask reads as 1.
    auto channel = [word](std::uint32_t mask) {
        if (mask == 0)
            return 1.0f;
        const std::uint32_t shift = static_cast<std::uint32_t>(std::countr_zero(mask));
        return static_cast<float>((word & mask) >> shift) / static_cast<float>(mask >> shift);
    };
    qwColor c;
    c.r = channel(f.redMask);
    c.g = channel(f.greenMask);
    c.b = channel(f.blueMask);
    // Alpha is 1 when the format has no alpha bits, whatever its mask.
    c.a = f.alphaBits == 0 ? 1.0f : channel(f.alphaMask);
    return c;
}

// Counts levels until a halving would leave a side at 0. For example, 8x2 gives 16 + 4 = 20 texels
// in 2 levels, because the next height would be 0. A zero width gives no levels.
std::uint32_t qwTexture::CountMipPixels(std::uint32_t width, std::uint32_t height, std::uint32_t& levels)
{
    levels = 0;
    std::uint32_t total = 0;
    if (width == 0)
        return 0;
    while (height != 0) {
        ++levels;
        total += width * height;
        height /= 2;
        if (width / 2 == 0)
            break;
        width /= 2;
    }
    return total;
}

std::vector<std::uint8_t> qwTexture::BuildMipmaps(const std::uint8_t* pixels, std::uint32_t bits) const
{
    if ((bits != 8 && bits != 24 && bits != 32) || pixels == nullptr)
        return {};
    const std::uint32_t bytes = bits / 8;
    std::uint32_t levels = 0;
    const std::uint32_t total = CountMipPixels(width_, height_, levels);
    // One buffer holds every level back to back, level 0 first, in the order UploadImage uploads
    // them.
    std::vector<std::uint8_t> out(std::size_t{total} * bytes);
    if (out.empty())
        return out;
    std::uint32_t w = width_, h = height_;
    // Level 0 is copied as given, and each later level is reduced from the one just written.
    std::memcpy(out.data(), pixels, std::size_t{w} * h * bytes);
    std::size_t at = 0;
    for (std::uint32_t level = 1; level < levels; ++level) {
        const std::size_t next = at + std::size_t{w} * h * bytes;
        const std::uint32_t nw = w / 2, nh = h / 2;
        ReduceLevel(out.data() + at, w, out.data() + next, nw, nh, bytes);
        at = next;
        w = nw;
        h = nh;
    }
    return out;
}

bool qwTexture::UploadImage(qwImage* image, gfx::Device* device, std::uint32_t width, std::uint32_t height,
                            std::uint32_t bits, std::uint32_t alphaBits, std::uint32_t levels, std::uint32_t usage,
                            gfx::Pool pool)
{
    if (image == nullptr || device == nullptr || image->GetPixels() == nullptr)
        return false;
    // Palette images are uploaded as the colours their indices stand for.
    std::vector<std::uint8_t> expanded;
    qwPixelFormat sourceFormat = image->GetPixelFormat();
    // Only BMP images of 1, 4 or 8 bits are expanded; if the expansion comes back empty, the
    // original bits and format stay.
    if (const auto* bmp = dynamic_cast<const qwBmpImage*>(image); bmp && (bits == 1 || bits == 4 || bits == 8)) {
        expanded = bmp->ExpandPalette();
        if (!expanded.empty()) {
            bits = 24;
            alphaBits = 0;
            sourceFormat = Bgr24;
        }
    }
    const gfx::Format format = ChooseFormat(bits, alphaBits);
    const qwPixelFormat destinationFormat = DescriptionOf(format);
    // The conversion is checked before any device texture exists, and failure_ records why it was
    // refused.
    if (!CanConvertPixels(sourceFormat, destinationFormat)) {
        failure_ = "no conversion of " + std::to_string(bits) + "-bit pixels into " + gfx::FormatName(format);
        return false;
    }
    gfx::Caps caps;
    device->GetDeviceCaps(&caps);
    // A page is needed when the device wants power-of-two sides and either side is not one
    // (640x480, for instance), or wants square textures and the image is not square.
    const bool needsPage = ((caps.textureCaps & gfx::caps::TexPow2) && (!IsPow2(width) || !IsPow2(height))) ||
                           ((caps.textureCaps & gfx::caps::TexSquareOnly) && width != height);

    std::vector<std::uint8_t> shrunk;
    std::uint32_t w = width, h = height;
    const std::uint8_t* source =
        ShrinkToFit(expanded.empty() ? image->GetPixels() : expanded.data(), w, h, bits, caps, shrunk);
    // Shrinking can stop early at a one-texel side or a depth below 8 bits, so the limits are
    // checked again.
    if (w > caps.maxTextureWidth || h > caps.maxTextureHeight)
        return false;

    // A page holds one level; 16-bit images have no mip filter.
    const bool mips = mipmapped_ && !needsPage && bits != 16;
    std::uint32_t levelCount = 1;
    // The level count comes from the shrunk size, not from the requested levels, so a 256x64 image
    // gets 7 levels, down to 4x1.
    if (mips)
        CountMipPixels(w, h, levelCount);
    format_ = format;
    if (needsPage) {
        if (!PlaceOnTexturePage(this, w, h, format, levels, usage, pool))
            return false;
        // The page keeps the possibly halved size, which GetPixel later reads within.
        pageWidth_ = w;
        pageHeight_ = h;
    } else {
        gfx::Texture* texture = nullptr;
        if (gfx::Failed(device->CreateTexture(w, h, levelCount, usage, format, pool, &texture)) || !texture)
            return false;
        texture_ = texture;
    }
    std::vector<std::uint8_t> chain;
    if (mips) {
        // BuildMipmaps sizes its levels from width_ and height_, so they hold the shrunk size
        // during the call and are then put back to the image size.
        const std::uint32_t keepW = width_, keepH = height_;
        width_ = w;
        height_ = h;
        chain = BuildMipmaps(source, bits);
        width_ = keepW;
        height_ = keepH;
        // An empty chain falls back to uploading level 0 alone.
        if (!chain.empty())
            source = chain.data();
        else
            levelCount = 1;
    }
    // Each level is converted from the packed source into the locked level. The source then
    // advances by that level's bytes and both sides halve, matching the chain's layout.
    for (std::uint32_t level = 0; level < levelCount; ++level) {
        gfx::Rect rect{static_cast<std::int32_t>(pageX_), static_cast<std::int32_t>(pageY_),
                       static_cast<std::int32_t>(pageX_ + w), static_cast<std::int32_t>(pageY_ + h)};
        gfx::LockedRect locked;
        // A failed lock returns false with the earlier levels already written and created_ still
        // unset.
        if (gfx::Failed(texture_->LockRect(level, &locked, onPage_ ? &rect : nullptr, gfx::lock::NoSysLock)))
            return false;
        ::ConvertPixels(source, locked.bits, w, h, 0, static_cast<std::uint32_t>(locked.pitch), sourceFormat,
                        destinationFormat);
        texture_->UnlockRect(level);
        source += std::size_t{w} * h * (bits / 8);
        w /= 2;
        h /= 2;
    }
    created_ = true;
    return true;
}

bool qwTexture::ConvertPixels(const void* source, void* destination, std::uint32_t width, std::uint32_t height,
                              std::uint32_t sourceRowLength, std::uint32_t destinationPitch,
                              const qwPixelFormat& sourceFormat, bool) const
{
    // Converts into this texture's current format; the last parameter is not used.
    return ::ConvertPixels(source, destination, width, height, sourceRowLength, destinationPitch, sourceFormat,
                           DescriptionOf(format_));
}
