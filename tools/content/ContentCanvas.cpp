/*
 * Writes a finished picture to disk: BMP bytes from the canvas encoder, or a 32-bit TGA from raw
 * B, G, R, A pixels. Each writer creates the missing parent folders first and reports any failure
 * as false with a line on stderr.
 */
#include "tools/content/ContentCanvas.h"

#include <cstdio>
#include <string_view>

#include "render/images/qwBmpWriter.h"
#include "render/images/qwTgaImage.h"
#include "services/base/SafeFile.h"
#include "tools/content/ContentFiles.h"

namespace content {

bool WriteBmpBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Empty bytes fail before any folder is made; the short-circuit order also skips writing when
    // the folder cannot be created.
    if (bytes.empty() || !MakeParentFolder(path) ||
        !qw::WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteBmp(const std::string& path, const Canvas& canvas)
{
    return WriteBmpBytes(path, qw::EncodeBmp24(static_cast<std::uint32_t>(canvas.Width()),
                                               static_cast<std::uint32_t>(canvas.Height()), canvas.Bytes()));
}

bool WriteTga32(const std::string& path, int width, int height, std::vector<std::uint8_t> bgra)
{
    qwTgaImage image;
    // The flags describe rows from the top with 8 alpha bits, matching how bgra is laid out.
    if (!image.SetImage(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 32,
                        qwTgaImage::TopDown | 8, std::move(bgra)) ||
        !MakeParentFolder(path) || !image.WriteFile(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace content
