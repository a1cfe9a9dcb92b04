#pragma once
// The shared textures by file name, and the images being loaded. A cached texture's count is the
// number of its holders; the cache itself holds no reference. One counter numbers cached textures
// and font pages alike, starting at 1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class qwTexture;
class qwImage;

class qwTextureCache
{
public:
    // Null without a device or for the empty name. A returned texture carries one reference for
    // the caller, given back through ReleaseTexture. Names compare byte for byte.
    static qwTexture* GetTexture(const std::string& name, bool mipmapped);
    // A blank cached texture (24 bits, 8 alpha bits) filled with 0xFF; null on failure.
    static qwTexture* CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels);
    // True when the texture was cached (its reference released); false otherwise, when the
    // texture itself is released once.
    static bool ReleaseTexture(qwTexture* texture);

    // Numbers and enters a texture (a font's page) with one more reference.
    static void Insert(qwTexture* texture);
    static std::int32_t NextNumber();
    // A dying texture takes its entry out (a holder may have released it directly).
    static void Forget(qwTexture* texture);
    static std::size_t Count();
    // The number the last cached texture got (0 before the first).
    static std::int32_t LastNumber();
    // Has the device make its copy now (PreLoad) of every cached texture numbered after first, as
    // a level ends its build: its first frame then draws with textures the device already holds.
    static void PreLoadSince(std::int32_t first);
    // Releases every cached texture once (shutdown).
    static void ReleaseAll();
};

// The images loaded for textures; an image lives only while its texture uploads.
class qwImageList
{
public:
    // The image of a file name (".bmp" or ".tga", any case): the listed one, or a new one read
    // through its file reader, then through the file manager.
    static qwImage* Acquire(const std::string& name);
    static void Release(qwImage* image);
    static std::size_t Count();
    static void ReleaseAll();
};
