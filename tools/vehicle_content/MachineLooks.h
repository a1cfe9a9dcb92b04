#pragma once
// How the generated machines look: the finishes a machine is made of (its own paint, dark frame
// steel, bright steel, tyre rubber, cab glass, lamps, wood), each one material of the model file
// over a small texture of its own in the model folder's "Maps", and the shapes of one body gathered
// per finish in the model's frame. What a body shows is written as its display proxy with the other
// finishes hung under it; the body's own collision shape stays what the physics reads.

#include <array>
#include <cstdint>
#include <string>

#include "tools/content/ModelBuilder.h"
#include "tools/content/ShapeKit.h"

namespace vehicle_content {

using content::ShapeMesh;
using content::Vec3;

enum class Finish
{
    Paint,  // the machine's own colour
    Accent, // its second colour: a boom, a stripe, a roof
    Frame,  // dark steel: frames, pins, rams, guards
    Steel,  // bright steel: rims, blades' edges, teeth, hooks
    Rubber, // tyres and seals
    Glass,  // cab windows, dark and a little blue
    Lamp,   // head lamps
    Tail,   // tail lamps and beacons
    Wood,   // a flatbed's deck
    Track,  // track plates, whose texture moves round
};
inline constexpr std::size_t kFinishes = 10;

// An RGB colour.
struct Paint
{
    std::uint8_t r, g, b;
};

// A machine's colours and paint texture.
struct Livery
{
    Paint paint;
    Paint accent;
    bool spotted = false; // the novelty crane's black patches
};
Livery LiveryOf(const std::string& file);

// The materials of one model file for its finishes, each made when first asked for; the paint
// texture is the kind's own ("<file>.bmp"), the others are shared names in every model folder.
class Finishes
{
public:
    Finishes(content::ModelBuilder& m, const std::string& file) : m_(m), file_(file), livery_(LiveryOf(file)) {}
    std::int32_t Material(Finish finish);

private:
    content::ModelBuilder& m_;
    std::string file_;
    Livery livery_;
    std::array<std::int32_t, kFinishes> made_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The shapes of one body, per finish, in the model's frame.
class Look
{
public:
    ShapeMesh& operator[](Finish f) { return shapes_[std::size_t(f)]; }
    const ShapeMesh& operator[](Finish f) const { return shapes_[std::size_t(f)]; }

private:
    std::array<ShapeMesh, kFinishes> shapes_;
};

// Textures of a finish repeat this many times a metre.
inline constexpr float kTextureScale = 0.5f;

// The finishes' textures in a model folder's "Maps": the paint of the kind (file) and the shared
// ones. False when one could not be written.
bool WriteMachineMaps(const std::string& mapsFolder, const std::string& file);
// The texture a finish of the kind (file) is drawn with, in the model folder's "Maps".
std::string FinishMap(Finish finish, const std::string& file);
// The cab interiors' one texture.
bool WriteInteriorMap(const std::string& path);

} // namespace vehicle_content
