/*
 * Base image behaviour: every reader and the writer answer false, except ReadFile, which only
 * records the path as the name and answers true, so derived readers call it for naming.
 */
#include "render/images/qwImage.h"

bool qwImage::ReadStream(std::istream&, int, int, int)
{
    return false;
}

bool qwImage::ReadFileHandle(std::FILE*, int, int, int)
{
    return false;
}

bool qwImage::ReadFile(const std::string& path, int, int, int)
{
    name_ = path;
    return true;
}

bool qwImage::WriteFile(const std::string&, int)
{
    return false;
}

qwPixelFormat qwImage::GetPixelFormat() const
{
    qwPixelFormat f;
    f.bitsPerPixel = bitsPerPixel_;
    f.redMask = redMask_;
    f.greenMask = greenMask_;
    f.blueMask = blueMask_;
    f.alphaMask = alphaMask_;
    f.alphaBits = GetAlphaBits();
    return f;
}

bool qwImage::SizeAllowed(std::uint64_t width, std::uint64_t height, std::uint32_t bitsPerPixel)
{
    // At 32 bits, 8192 x 8192 is exactly 256 MiB and passes; 16384 x 16384 would need 1 GiB.
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return false;
    return RowBytes(width, bitsPerPixel) * height <= MaxPixelBytes;
}

void qwImage::ClearPixels()
{
    // Swapping with an empty vector frees the storage, which clear alone would keep.
    std::vector<std::uint8_t>().swap(pixels_);
}
