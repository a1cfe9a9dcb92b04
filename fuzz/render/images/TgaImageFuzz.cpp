// Any bytes as a TGA image through all three readers: the stream reader, the file readers' parser
// and the archive reader, which alone takes the zlib-compressed type. A read image is written back
// into an archive and read again; its pixels go through the pixel converter as a texture upload
// takes them.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "render/images/qwPixelConversion.h"
#include "render/images/qwTgaImage.h"
#include "services/base/ByteReader.h"
#include "services/base/qwArchive.h"

namespace {

volatile std::uint32_t g_sink;

void Touch(const qwTgaImage& image)
{
    const std::uint8_t* p = image.GetPixels();
    if (p == nullptr)
        return;
    const std::size_t n = std::size_t{image.GetWidth()} * image.GetHeight() * image.GetBitsPerPixel() / 8;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += p[i];
    g_sink = sum;

    const qwPixelFormat wide{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 8, 0};
    const qwPixelFormat nibbles{16, 0x0F00, 0x00F0, 0x000F, 0xF000, 4, 0};
    std::vector<std::uint32_t> out(std::size_t{image.GetWidth()} * image.GetHeight());
    ConvertPixels(p, out.data(), image.GetWidth(), image.GetHeight(), 0, image.GetWidth() * 4, image.GetPixelFormat(),
                  wide);
    ConvertPixels(p, out.data(), image.GetWidth(), image.GetHeight(), 0, image.GetWidth() * 2, image.GetPixelFormat(),
                  nibbles);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qwTgaImage fromStream;
    std::istringstream in(bytes);
    if (fromStream.ReadStream(in, 1, 0, 0))
        Touch(fromStream);

    qwTgaImage parsed;
    qw::ByteReader reader(data, size);
    if (parsed.Parse(reader))
        Touch(parsed);

    std::stringbuf buffer(bytes);
    qwInArchive archive(&buffer);
    qwTgaImage fromArchive;
    if (fromArchive.ReadArchive(archive)) {
        Touch(fromArchive);
        std::stringbuf written;
        qwOutArchive out(&written);
        if (size < 4096 && fromArchive.WriteArchive(out, (size & 1) != 0)) {
            qwInArchive again(&written);
            qwTgaImage back;
            if (!back.ReadArchive(again))
                __builtin_trap();
        }
    }
    return 0;
}
