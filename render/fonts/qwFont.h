#pragma once
// A bitmap font of the 95 printable characters 32..126 on one glyph page: a page rectangle and
// three pixel metrics per character, three metrics for the whole font. Made from a .qwff file or
// rendered from a system face; registered by name in the font registry, which owns it.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/gfx/GfxTypes.h"
#include "render/fonts/qwFontFile.h"
#include "render/scene/qwGraphicsObject.h"

namespace gfx {
class Device;
class VertexBuffer;
} // namespace gfx

class qwTexture;

class qwFont : public qwGraphicsObject
{
public:
    static constexpr std::uint32_t VertexBufferBytes = 8400;

    // An empty font for a file (its page object made, without texture).
    qwFont();
    // A font of a system face at a pixel size; flags bit 2 renders hinted glyphs.
    qwFont(const std::string& face, std::uint32_t size, std::uint32_t flags);
    ~qwFont() override;

    // False for the line feed, control characters, 127 and codes above it, and glyphs that got no
    // rectangle; the outputs are then untouched. Width and height are in pixels of the requested
    // size.
    bool GetGlyph(int character, float& uMin, float& vMin, float& uMax, float& vMax, float& width, float& height,
                  int& advance, int& bearingX, int& bearingY) const;
    // Reads a .qwff stream; a refused file leaves no glyph data, glyph scale 1 and one diagnostic.
    bool ReadStream(std::istream& stream, int alphaMode);
    bool LoadFile(const std::string& path, int alphaMode);
    gfx::Result Build(gfx::Device* device);
    gfx::Result RestoreDeviceObjects();
    void InvalidateDeviceObjects();

    qwTexture* GetPage() const { return page_; }
    float GetGlyphScale() const { return data_.glyphScale; }
    std::uint32_t GetPageWidth() const { return data_.pageWidth; }
    std::uint32_t GetPageHeight() const { return data_.pageHeight; }
    const std::string& GetName() const { return name_; }
    bool HasVertexBuffer() const { return vertexBuffer_ != nullptr; }

    std::int32_t lineHeight = 0;
    std::int32_t topOffset = 0;
    std::int32_t descent = 0;

private:
    void ClearGlyphs();

    std::string name_;
    bool fromFile_ = false;
    std::uint32_t size_ = 0;
    std::uint32_t flags_ = 0;
    qwTexture* page_ = nullptr;                 // one reference
    gfx::VertexBuffer* vertexBuffer_ = nullptr; // Default pool: released when the device is lost
    qwFontData data_;
    std::array<bool, qwFontData::GlyphCount> placed_{};
};

// Fonts by registry name; an unregistered name answers from "System".
class qwFontRegistry
{
public:
    // A registered name returns its font and reads nothing.
    static qwFont* LoadFont(const std::string& path, const std::string& name, int alphaMode = 0);
    static qwFont* MakeFont(const std::string& face, std::uint32_t size, const std::string& name, std::uint32_t flags);
    static qwFont* GetFont(const std::string& name);
    static qwTexture* GetFontTexture(const std::string& name);
    static bool GetFontGlyph(const std::string& name, int character, float& uMin, float& vMin, float& uMax, float& vMax,
                             float& width, float& height, int& advance, int& bearingX, int& bearingY);
    static void RestoreDeviceObjects();
    static void InvalidateDeviceObjects();
    static std::size_t Count();
    // Deletes every font (their pages go back to the texture cache).
    static void ReleaseAll();
};

// The teardown order of the renderer's shared resources: fonts, cached textures, listed images,
// then the texture pages.
void ReleaseFontsAndTextures();

class qwFontHost;
// The registry as the graphics manager's font host: its LoadFont and MakeFont (flags 0).
qwFontHost* GetFontRegistryHost();
