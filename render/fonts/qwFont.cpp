/*
 * Keeps bitmap fonts by name in one process-wide map and builds each from either a .qwff stream or
 * a system face. A font made for a file reads its glyph fields and then its TGA page through one
 * archive. A font made for a face gets its page from the builder, copies it into a managed
 * A4R4G4B4 texture and takes its rectangles. Register runs Build, creates the dynamic vertex
 * buffer and hands the page to the texture cache before storing the name, so a font is stored even
 * when those steps fail. The registry's restore and invalidate calls walk every font around a
 * device reset.
 */
#include "render/fonts/qwFont.h"

#include <cstring>
#include <istream>
#include <map>

#include "platform/gfx/Device.h"
#include "render/fonts/qwFontBuilder.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTextureCache.h"
#include "render/textures/qwTexturePage.h"
#include "services/base/qwArchive.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwFileManager.h"
#include "services/files/qwManagedStream.h"

namespace {

// Never destroyed: the graphics manager releases the fonts, and it may be deleted at exit.
std::map<std::string, qwFont*>& g_fonts = *new std::map<std::string, qwFont*>();

// Null when there is no graphics manager; Build then fails for face fonts and RestoreDeviceObjects
// returns Fail.
gfx::Device* CurrentDevice()
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    return gm ? gm->GetDevice() : nullptr;
}

} // namespace

qwFont::qwFont()
{
    // A font for a file stays one when its file does not open: it is never built from a face.
    fromFile_ = true;
    // The page object exists from construction on, so ReadStream and Build fill it without a null
    // check; the retained reference goes back through the texture cache in the destructor.
    page_ = new qwTexture();
    page_->Retain();
}

qwFont::qwFont(const std::string& face, std::uint32_t size, std::uint32_t flags) : qwFont()
{
    fromFile_ = false;
    name_ = face;
    size_ = size;
    flags_ = flags;
}

qwFont::~qwFont()
{
    InvalidateDeviceObjects();
    if (page_)
        qwTextureCache::ReleaseTexture(page_);
}

void qwFont::ClearGlyphs()
{
    // Assigning a default qwFontData zeroes every rectangle and resets the glyph scale to 1, the
    // divisor GetGlyph uses.
    data_ = {};
    placed_.fill(false);
    lineHeight = topOffset = descent = 0;
}

bool qwFont::GetGlyph(int character, float& uMin, float& vMin, float& uMax, float& vMax, float& width, float& height,
                      int& advance, int& bearingX, int& bearingY) const
{
    // The signed-char cast puts codes 128..255 below zero, so they fail the FirstChar test; the
    // last test refuses every int outside 0..255 whose low byte is printable, e.g. 321 has low
    // byte 65 and is refused.
    const auto code = static_cast<signed char>(character);
    if (code == 10 || code < qwFontData::FirstChar || code > 126 || character != static_cast<unsigned char>(code))
        return false;
    // Index 0 is the space; 'A' (65) maps to 33.
    const int index = code - qwFontData::FirstChar;
    if (!placed_[index])
        return false;
    const qwGlyphRecord& g = data_.glyphs[index];
    uMin = g.uMin;
    vMin = g.vMin;
    uMax = g.uMax;
    vMax = g.vMax;
    // Converts the rectangle back to pixels of the requested size: on a 256 page at glyph scale
    // 0.5, uMax - uMin = 0.05 covers 12.8 texels and reports 256 / 0.5 * 0.05 = 25.6 pixels.
    width = static_cast<float>(data_.pageWidth) / data_.glyphScale * (g.uMax - g.uMin);
    height = static_cast<float>(data_.pageHeight) / data_.glyphScale * (g.vMax - g.vMin);
    advance = g.advance;
    bearingX = g.bearingX;
    bearingY = g.bearingY;
    return true;
}

bool qwFont::ReadStream(std::istream& stream, int alphaMode)
{
    // Cleared first so a refused stream leaves no glyphs from an earlier read.
    ClearGlyphs();
    fromFile_ = true;
    qwInArchive archive(stream.rdbuf());
    qwFontData data;
    // The page image follows the glyph fields in the same archive, so it is read only after
    // ReadFontData has consumed them; the fields land in a local and are taken only when both
    // parts are good.
    if (!stream.good() || !ReadFontData(archive, data) || !page_->LoadTgaFromArchive(archive, alphaMode)) {
        qw::DebugOutput("Font file refused: its glyph fields or page are damaged\n");
        return false;
    }
    data_ = data;
    // A file carries no placement flags, so every rectangle of a read file counts as placed.
    placed_.fill(true);
    lineHeight = data.lineHeight;
    topOffset = data.topOffset;
    descent = data.descent;
    return true;
}

bool qwFont::LoadFile(const std::string& path, int alphaMode)
{
    if (page_ == nullptr || path.empty())
        return false;
    qwManagedStream stream = qwFileManager::GetInstance()->Open(path, true);
    if (!stream.OwnsStream()) {
        qw::DebugPrintf("Font file %s does not open\n", path.c_str());
        return false;
    }
    const bool ok = ReadStream(stream.GetStream(), alphaMode);
    // The path is kept even when reading fails, so a later Build retries the same file.
    name_ = path;
    return ok;
}

gfx::Result qwFont::Build(gfx::Device* device)
{
    // A file font is re-read from its path with alpha mode 0, and Ok is returned whether or not
    // that read succeeds; a font filled by the registry's LoadFont has no name, so nothing is
    // re-read.
    if (fromFile_) {
        if (!name_.empty())
            LoadFile(name_, 0);
        return gfx::Ok;
    }
    if (device == nullptr)
        return gfx::Fail;
    std::string file;
    qwFontPage page;
    gfx::Caps caps;
    // The device's widest texture bounds the page side through PlanFontPage.
    device->GetDeviceCaps(&caps);
    if (!FindFontFile(name_, file) || !RenderFontPage(file, size_, flags_, caps.maxTextureWidth, page)) {
        qw::DebugPrintf("Failed to load font %s\n", name_.c_str());
        qw::ShowMessageBox("Failed to load font", "");
        return gfx::Fail;
    }
    gfx::Texture* texture = nullptr;
    const gfx::Result hr = device->CreateTexture(page.data.pageWidth, page.data.pageHeight, 1, 0, gfx::Format::A4R4G4B4,
                                                 gfx::Pool::Managed, &texture);
    // A failed creation returns the device's own error; a success with no texture becomes Fail.
    if (gfx::Failed(hr) || texture == nullptr)
        return gfx::Failed(hr) ? hr : gfx::Fail;
    page_->AdoptTexture(texture);
    page_->RefreshDesc();
    gfx::LockedRect locked;
    if (gfx::Failed(page_->LockRect(0, &locked, nullptr, 0)))
        return gfx::Fail;
    // The copy stays inside the locked level whatever size the device made it.
    gfx::SurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    const std::uint32_t w = std::min(desc.width, page.data.pageWidth);
    const std::uint32_t h = std::min(desc.height, page.data.pageHeight);
    // Each row copies w texels of 2 bytes; the source advances pageWidth texels per row, the
    // destination the locked pitch.
    for (std::uint32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.bits) + static_cast<std::size_t>(locked.pitch) * y,
                    page.texels.data() + std::size_t{y} * page.data.pageWidth, std::size_t{w} * 2);
    page_->UnlockRect(0);
    // Glyph data is taken only once the page is filled; any earlier return keeps the previous
    // rectangles and metrics.
    data_ = page.data;
    placed_ = page.placed;
    lineHeight = page.data.lineHeight;
    topOffset = page.data.topOffset;
    descent = page.data.descent;
    return gfx::Ok;
}

gfx::Result qwFont::RestoreDeviceObjects()
{
    gfx::Device* device = CurrentDevice();
    // Returns Ok without creating a second buffer when one is already held, and Fail only when
    // there is no device.
    if (device == nullptr || vertexBuffer_ != nullptr)
        return device ? gfx::Ok : gfx::Fail;
    return device->CreateVertexBuffer(VertexBufferBytes, gfx::usage::WriteOnly | gfx::usage::Dynamic, 0,
                                      gfx::Pool::Default, &vertexBuffer_);
}

void qwFont::InvalidateDeviceObjects()
{
    // Clearing the pointer lets RestoreDeviceObjects create a new buffer after a reset.
    if (vertexBuffer_) {
        vertexBuffer_->Release();
        vertexBuffer_ = nullptr;
    }
}

namespace {

qwFont* Register(qwFont* font, const std::string& name)
{
    font->Build(CurrentDevice());
    font->RestoreDeviceObjects();
    qwTextureCache::Insert(font->GetPage());
    g_fonts[name] = font;
    return font;
}

} // namespace

qwFont* qwFontRegistry::LoadFont(const std::string& path, const std::string& name, int alphaMode)
{
    // A registered name returns its font, whatever path or alpha mode is asked for now.
    if (auto it = g_fonts.find(name); it != g_fonts.end())
        return it->second;
    auto* font = new qwFont();
    qwManagedStream stream = qwFileManager::GetInstance()->Open(path, true);
    if (stream.OwnsStream()) {
        if (!font->ReadStream(stream.GetStream(), alphaMode))
            qw::DebugPrintf("Font file %s refused\n", path.c_str());
    } else
        qw::DebugPrintf("Font file %s does not open\n", path.c_str());
    // A font whose file did not open or was refused is still registered, with no placed glyphs, so
    // later lookups of the name find it instead of falling back to System.
    return Register(font, name);
}

qwFont* qwFontRegistry::MakeFont(const std::string& face, std::uint32_t size, const std::string& name,
                                 std::uint32_t flags)
{
    if (auto it = g_fonts.find(name); it != g_fonts.end())
        return it->second;
    // Build renders the face during Register; a failure there still leaves the font registered.
    return Register(new qwFont(face, size, flags), name);
}

qwFont* qwFontRegistry::GetFont(const std::string& name)
{
    auto it = g_fonts.find(name);
    // Unknown names fall back to the font registered as System; the result is null when that is
    // missing too.
    if (it == g_fonts.end())
        it = g_fonts.find("System");
    return it == g_fonts.end() ? nullptr : it->second;
}

qwTexture* qwFontRegistry::GetFontTexture(const std::string& name)
{
    qwFont* font = GetFont(name);
    return font ? font->GetPage() : nullptr;
}

bool qwFontRegistry::GetFontGlyph(const std::string& name, int character, float& uMin, float& vMin, float& uMax,
                                  float& vMax, float& width, float& height, int& advance, int& bearingX, int& bearingY)
{
    qwFont* font = GetFont(name);
    return font && font->GetGlyph(character, uMin, vMin, uMax, vMax, width, height, advance, bearingX, bearingY);
}

void qwFontRegistry::RestoreDeviceObjects()
{
    for (auto& [name, font] : g_fonts)
        font->RestoreDeviceObjects();
}

void qwFontRegistry::InvalidateDeviceObjects()
{
    for (auto& [name, font] : g_fonts)
        font->InvalidateDeviceObjects();
}

std::size_t qwFontRegistry::Count()
{
    return g_fonts.size();
}

void qwFontRegistry::ReleaseAll()
{
    // The map is moved out and cleared before deleting, so the fonts are destroyed with the
    // registry already empty.
    auto fonts = std::move(g_fonts);
    g_fonts.clear();
    for (auto& [name, font] : fonts)
        delete font;
}

void ReleaseFontsAndTextures()
{
    // Fonts go first: their destructors hand their pages back to the texture cache, which is
    // released next.
    qwFontRegistry::ReleaseAll();
    qwTextureCache::ReleaseAll();
    qwImageList::ReleaseAll();
    DestroyTexturePages();
}

namespace {

class RegistryHost final : public qwFontHost
{
public:
    bool LoadFont(const std::string& file, const std::string& name, int flags) override
    {
        return qwFontRegistry::LoadFont(file, name, flags) != nullptr;
    }
    bool MakeFont(const std::string& face, int pixelSize, const std::string& name) override
    {
        // A non-positive size becomes 0, which RenderFontPage refuses, so Build fails; the font is
        // still registered and true is returned.
        return qwFontRegistry::MakeFont(face, pixelSize > 0 ? static_cast<std::uint32_t>(pixelSize) : 0, name, 0) !=
               nullptr;
    }
};

} // namespace

qwFontHost* GetFontRegistryHost()
{
    // One host for the whole process, created at the first call.
    static RegistryHost host;
    return &host;
}
