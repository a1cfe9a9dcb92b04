#pragma once
// Whole model files built in code for tests, fuzz seeds, benchmarks and demo content: the golden
// fixture with a record of every kind, and large grid models.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/QM_File.h"

namespace bftest {

// The golden fixture: a scene; materials with maps, sub-textures and sub-materials; a parent and a
// child geometry object with every mesh block; the five collision kinds; a simulation; a
// collection of nested bodies with disabled pairs; a solver with the six constraint kinds; springs
// of types 0, 1 and 2 and both dashpots; a data tag; attachment points with CR LF user data
// ("type", "set", "size"); lights with and without a target; a camera. Indexed.
std::unique_ptr<QM_File> MakeGoldenModel();

// A model of objects geometry objects, each a cols x rows grid of quads with shared corners,
// smooth vertex normals, texture vertices, colour vertices and one mapping channel. Indexed.
std::unique_ptr<QM_File> MakeGridModel(int objects, int cols, int rows);

// Reads model bytes as loading a file does: the header, the blocks and indexes, then the mesh
// compile. Whatever could be read stays in the file. window, when given, is how much of the bytes
// the stream holds at a time, as it holds a file.
void ReadModelBytes(std::span<const std::uint8_t> bytes, QM_File& file, std::size_t window = 0);

// The binary file of a model (header version 3), or empty when the writer failed.
std::vector<std::uint8_t> SaveToBytes(QM_File& file);

// An attachment point named name with the given user data (absent when null).
std::unique_ptr<QM_AttachmentPt> MakeAttachmentPoint(const char* name, const char* userData);

} // namespace bftest
