// Any bytes as a bitmap, through the stream reader (no signature) and the file reader's parser;
// every held pixel is touched so a size mismatch shows under the sanitizers, and the pixels go the
// way of a texture upload: palette images through their palette, then the pixel converter into a
// 32-bit and a 16-bit format.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "render/images/qwBmpImage.h"
#include "render/images/qwPixelConversion.h"
#include "services/base/ByteReader.h"

namespace {

volatile std::uint32_t g_sink;

void Touch(const qwBmpImage& image)
{
    const std::uint8_t* p = image.GetPixels();
    if (p == nullptr)
        return;
    const std::size_t n = qwImage::RowBytes(image.GetWidth(), image.GetBitsPerPixel()) * image.GetHeight();
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += p[i];
    for (const auto& entry : image.GetPalette())
        sum += entry[0];
    g_sink = sum;

    const std::vector<std::uint8_t> expanded = image.ExpandPalette();
    const std::uint8_t* source = expanded.empty() ? p : expanded.data();
    const qwPixelFormat format =
        expanded.empty() ? image.GetPixelFormat() : qwPixelFormat{24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0};
    const std::size_t pixels = std::size_t{image.GetWidth()} * image.GetHeight();
    const qwPixelFormat wide{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 8, 0};
    const qwPixelFormat narrow{16, 0x7C00, 0x3E0, 0x1F, 0x8000, 1, 0};
    if (!CanConvertPixels(format, wide))
        return;
    std::vector<std::uint32_t> out(pixels);
    ConvertPixels(source, out.data(), image.GetWidth(), image.GetHeight(), 0, image.GetWidth() * 4, format, wide);
    ConvertPixels(source, out.data(), image.GetWidth(), image.GetHeight(), 0, image.GetWidth() * 2, format, narrow);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qwBmpImage fromStream;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (fromStream.ReadStream(in, 1, 0, 0))
        Touch(fromStream);
    qwBmpImage fromFile;
    qw::ByteReader reader(data, size);
    if (fromFile.Parse(reader, true))
        Touch(fromFile);
    return 0;
}
