// The hostile set of the world's readers: maps and pictures each wrong in one way the world must
// refuse or survive, and building pieces whose meshes strain the edge detection.

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/images/qwBmpWriter.h"
#include "tools/content/ContentFiles.h"
#include "tools/content/ModelBuilder.h"
#include "tools/content/WorldContent.h"
#include "tools/content/WorldParts.h"

namespace content {

namespace {

std::vector<std::uint8_t> Grey(int width, int height)
{
    return Levels(width, height, Ramp(40, 3.0, 2.0));
}

std::vector<std::uint8_t> Repeat(std::vector<std::uint8_t> unit, std::size_t times)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

bool SavePiece(ModelBuilder& m, const std::string& path)
{
    if (!MakeParentFolder(path) || !m.Save(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// A brick-sized ball of 2208 flat triangles, each with a normal of its own: more face groups than
// a piece's grouping table holds.
bool ManyNormalsPiece(const std::string& path)
{
    constexpr int stacks = 24, slices = 48;
    constexpr float radius = 0.2f;
    std::vector<Vec3> vertices;
    std::vector<std::array<std::int32_t, 3>> faces;
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const double theta = M_PI * i / stacks, phi = 2 * M_PI * j / slices;
            vertices.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                                static_cast<float>(radius * std::cos(theta) + radius),
                                static_cast<float>(radius * std::sin(theta) * std::sin(phi))});
        }
    const auto at = [](int i, int j) { return i * slices + (j % slices); };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // Counter-clockwise seen from outside; the poles' degenerate halves are left out.
            if (i > 0)
                faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
            if (i + 1 < stacks)
                faces.push_back({at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
        }
    ModelBuilder m;
    ModelBuilder::BodyParams params;
    params.mass = 15.0f;
    m.AddConvexBody("ball", vertices, faces, params);
    m.AddAttachmentPoint("bottom", {0, 0, 0});
    m.AddAttachmentPoint("top", {0, 2 * radius, 0});
    return SavePiece(m, path);
}

// A brick whose mesh stores no normals (the file holds zeros for them).
bool NoNormalsPiece(const std::string& path)
{
    ModelBuilder m;
    QM_GeoObject& geo = m.AddBox("brick", {0.5f, 0.25f, 0.25f}, {0, 0.125f, 0});
    m.SetOwnMaterial(geo, 0xFF2C46AA);
    m.AddBody("brick", 15.0f, {0, 0.125f, 0});
    m.AddAttachmentPoint("bottom", {0, 0, 0});
    m.AddAttachmentPoint("top", {0, 0.25f, 0});
    return SavePiece(m, path);
}

} // namespace

const std::vector<std::string>& HostileManifest()
{
    static const std::vector<std::string> names = {"height_1x1.bmp",  "height_2x300.bmp",       "height_24bit.bmp",
                                                   "height_4bit.bmp", "height_cut.bmp",         "dig_short.bmp",
                                                   "props_8bit.bmp",  "props_32bit.bmp",        "colour_32bit.bmp",
                                                   "colour_4x4.bmp",  "piece_many_normals.qmf", "piece_no_normals.qmf"};
    return names;
}

bool WriteHostileSet(const std::string& folder)
{
    const std::string dir = folder + "/";
    const int demo = WorldOptions{}.mapSize;
    bool ok = WriteBmpBytes(dir + "height_1x1.bmp", qw::EncodeBmp8(1, 1, {100}));
    ok = WriteBmpBytes(dir + "height_2x300.bmp", qw::EncodeBmp8(2, 300, Grey(2, 300))) && ok;
    // A height map of the right size in a colour depth: three bytes where one is read.
    std::vector<std::uint8_t> bgr;
    for (const std::uint8_t level : Grey(33, 33))
        bgr.insert(bgr.end(), {level, level, level});
    ok = WriteBmpBytes(dir + "height_24bit.bmp", qw::EncodeBmp24(33, 33, bgr)) && ok;
    // Two pixels a byte, over a grey palette of 16 entries.
    std::vector<std::array<std::uint8_t, 4>> palette(16);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i * 17);
        palette[i] = {v, v, v, 0};
    }
    ok = WriteBmpBytes(dir + "height_4bit.bmp",
                       qw::EncodeBmpIndexed(33, 33, 4, palette,
                                            Repeat({0x1F, 0x2E, 0x3D, 0x4C, 0x5B, 0x6A, 0x79, 0x88, 0x97, 0xA6, 0xB5,
                                                    0xC4, 0xD3, 0xE2, 0xF1, 0x0F, 0xF0},
                                                   33))) &&
         ok;
    // A height map cut off halfway through its rows.
    std::vector<std::uint8_t> cut = qw::EncodeBmp8(33, 33, Grey(33, 33));
    cut.resize(cut.size() / 2 + 600);
    ok = WriteBmpBytes(dir + "height_cut.bmp", cut) && ok;
    // The demo's dig map one column short of its height map.
    WorldOptions options;
    const std::vector<std::uint8_t> dig = DemoDigLevels(options);
    std::vector<std::uint8_t> shortRows;
    for (int row = 0; row < demo; ++row)
        shortRows.insert(shortRows.end(), dig.begin() + std::ptrdiff_t(row) * demo,
                         dig.begin() + std::ptrdiff_t(row) * demo + demo - 1);
    ok = WriteBmpBytes(dir + "dig_short.bmp", qw::EncodeBmp8(static_cast<std::uint32_t>(demo - 1),
                                                             static_cast<std::uint32_t>(demo), shortRows)) &&
         ok;
    ok = PlacementMap(dir + "props_8bit.bmp", demo, demo, DemoPropDots(demo, false), PlacementBits::Grey8) && ok;
    ok = PlacementMap(dir + "props_32bit.bmp", demo, demo, DemoPropDots(demo, false), PlacementBits::Bgra32) && ok;
    std::vector<std::uint8_t> bgra;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bgra.insert(bgra.end(), {static_cast<std::uint8_t>(x * 4), 140, static_cast<std::uint8_t>(y * 4), 255});
    ok = WriteBmpBytes(dir + "colour_32bit.bmp", qw::EncodeBmp32(64, 64, bgra)) && ok;
    ok = WriteBmpBytes(dir + "colour_4x4.bmp", qw::EncodeBmp24(4, 4, std::vector<std::uint8_t>(48, 120))) && ok;
    ok = ManyNormalsPiece(dir + "piece_many_normals.qmf") && ok;
    ok = NoNormalsPiece(dir + "piece_no_normals.qmf") && ok;
    return ok;
}

} // namespace content
