// Any bytes as a bitmap, through the stream reader (no signature) and the file reader's parser;
// every held pixel is touched so a size mismatch shows under the sanitizers.

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "render/qwBmpImage.h"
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
