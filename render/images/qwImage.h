#pragma once
// A bitmap file in memory: the pixels of a BMP or TGA image as packed top-down rows (no padding),
// with their layout. Textures upload from it and the jobsite reads its height, dig and placement
// maps from it directly. Made empty, filled by one reader, freed by its last release.

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>
#include <vector>

#include "render/scene/qwGraphicsObject.h"
#include "render/images/qwPixelFormat.h"

class qwImage : public qwGraphicsObject
{
public:
    // Every image reader refuses larger images before it allocates anything.
    static constexpr std::uint32_t MaxSide = 16384;
    static constexpr std::uint64_t MaxPixelBytes = 256ull << 20;

    qwImage() = default;
    ~qwImage() override = default;

    std::string GetDescription() const override { return name_; }
    virtual bool ReservedQuery(int) { return false; }
    // The three trailing arguments are passed as (1, 0, 0) by every caller and not used.
    virtual bool ReadStream(std::istream& stream, int a = 1, int b = 0, int c = 0);
    virtual bool ReadFileHandle(std::FILE* file, int a = 1, int b = 0, int c = 0);
    virtual bool ReadFile(const std::string& path, int a = 1, int b = 0, int c = 0);
    virtual bool ReservedQuery2(int) { return false; }
    virtual bool WriteFile(const std::string& path, int flag = 0);
    virtual bool Reserved11() { return false; }
    virtual bool Reserved12() { return false; }
    virtual bool Reserved13() { return false; }
    virtual bool Reserved14() { return false; }
    virtual bool Reserved15() { return false; }
    virtual std::uint32_t GetHeight() const { return 0; }
    virtual std::uint32_t GetWidth() const { return 0; }
    virtual std::uint32_t GetAlphaBits() const { return 0; }
    virtual const std::uint8_t* GetPixels() const { return nullptr; }

    std::uint32_t GetBitsPerPixel() const { return bitsPerPixel_; }
    // The layout of the held pixels: bits per pixel, the four masks and the alpha bits.
    qwPixelFormat GetPixelFormat() const;
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // Whether width x height pixels of this depth stay within the side and byte limits.
    static bool SizeAllowed(std::uint64_t width, std::uint64_t height, std::uint32_t bitsPerPixel);
    // Bytes of one packed row, rounded up to whole bytes.
    static std::uint64_t RowBytes(std::uint64_t width, std::uint32_t bitsPerPixel)
    {
        return (width * bitsPerPixel + 7) / 8;
    }

protected:
    void ClearPixels();

    std::vector<std::uint8_t> pixels_;
    std::string name_;
    std::uint32_t bitsPerPixel_ = 0;
    std::uint32_t redMask_ = 0, greenMask_ = 0, blueMask_ = 0, alphaMask_ = 0;
};
