/*
 * Implements the lookups behind the type header: names of results and formats, format sizes, the
 * vertex-format layout, vertex counts per draw and the default render and stage states a device
 * starts from. Each is a pure function of its arguments, with no shared state.
 */
#include "platform/gfx/GfxTypes.h"

namespace gfx {

// Codes not listed here, including any success other than Ok, print as "?".
const char* ResultName(Result r)
{
    switch (r) {
    case Ok:
        return "Ok";
    case DeviceLost:
        return "DeviceLost";
    case DeviceNotReset:
        return "DeviceNotReset";
    case NotAvailable:
        return "NotAvailable";
    case InvalidCall:
        return "InvalidCall";
    case Fail:
        return "Fail";
    case OutOfMemory:
        return "OutOfMemory";
    default:
        return "?";
    }
}

// Depth formats count their whole storage word, stencil bits included, so D24S8 and D32 both give
// 4.
std::uint32_t FormatBytes(Format f)
{
    switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::D24X8:
    case Format::D24S8:
    case Format::D24X4S4:
    case Format::D32:
        return 4;
    case Format::R8G8B8:
        return 3;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::D16:
    case Format::D15S1:
    case Format::Index16:
        return 2;
    case Format::Unknown:
    case Format::VertexData:
        return 0;
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

bool IsDepthFormat(Format f)
{
    switch (f) {
    case Format::D16:
    case Format::D15S1:
    case Format::D24X8:
    case Format::D24S8:
    case Format::D24X4S4:
    case Format::D32:
        return true;
    default:
        return false;
    }
}

const char* FormatName(Format f)
{
    switch (f) {
    case Format::Unknown:
        return "Unknown";
    case Format::R8G8B8:
        return "R8G8B8";
    case Format::A8R8G8B8:
        return "A8R8G8B8";
    case Format::X8R8G8B8:
        return "X8R8G8B8";
    case Format::R5G6B5:
        return "R5G6B5";
    case Format::X1R5G5B5:
        return "X1R5G5B5";
    case Format::A1R5G5B5:
        return "A1R5G5B5";
    case Format::A4R4G4B4:
        return "A4R4G4B4";
    case Format::D16:
        return "D16";
    case Format::D15S1:
        return "D15S1";
    case Format::D24X8:
        return "D24X8";
    case Format::D24S8:
        return "D24S8";
    case Format::D24X4S4:
        return "D24X4S4";
    case Format::D32:
        return "D32";
    case Format::Index16:
        return "Index16";
    case Format::VertexData:
        return "VertexData";
    }
    return "?";
}

// Lays the parts out in a fixed order, position, normal, diffuse, specular, then texture sets,
// each packed after the last. For Xyz|Normal|Diffuse|Tex1: position 0 with 3 floats, normal 12,
// diffuse 24, tex[0] 28, stride 36.
FvfLayoutInfo FvfLayout(std::uint32_t f)
{
    FvfLayoutInfo l;
    std::uint32_t at = 0;
    switch (f & fvf::PositionMask) {
    case fvf::Xyz:
        l.positionFloats = 3;
        break;
    case fvf::XyzRhw:
        l.positionFloats = 4;
        break;
    default:
        return l; // no position, or a blended-position form this program never uses
    }
    l.position = 0;
    at = l.positionFloats * 4;
    if (f & fvf::Normal) {
        l.normal = static_cast<std::int32_t>(at);
        // The normal is three floats.
        at += 12;
    }
    if (f & fvf::Diffuse) {
        l.diffuse = static_cast<std::int32_t>(at);
        at += 4;
    }
    if (f & fvf::Specular) {
        l.specular = static_cast<std::int32_t>(at);
        at += 4;
    }
    // The count field has four bits, so 9 to 15 can be written; those mark the layout invalid with
    // texCount reset to 0 and stride left 0, though offsets already found stay filled in.
    l.texCount = (f & fvf::TexCountMask) >> fvf::TexCountShift;
    if (l.texCount > 8) {
        l.texCount = 0;
        return l;
    }
    for (std::uint32_t i = 0; i < l.texCount; ++i) {
        l.tex[i] = static_cast<std::int32_t>(at);
        at += 8;
    }
    l.stride = at;
    l.valid = true;
    return l;
}

std::uint32_t VertexCountFor(PrimitiveType type, std::uint32_t n)
{
    // No primitives read no vertices, whatever the type.
    if (n == 0) {
        return 0;
    }
    // Counted in 64 bits so the multiply cannot wrap before the clamp below.
    const std::uint64_t count = [&]() -> std::uint64_t {
        switch (type) {
        case PrimitiveType::PointList:
            return n;
        case PrimitiveType::LineList:
            return 2ull * n;
        case PrimitiveType::LineStrip:
            return n + 1ull;
        case PrimitiveType::TriangleList:
            return 3ull * n;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan:
            return n + 2ull;
        }
        // An unknown primitive type reads nothing.
        return 0;
    }();
    // Clamped rather than wrapped: a triangle list of 0x60000000 primitives would need 0x120000000
    // vertices, and answers 0xFFFFFFFF.
    return count > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(count);
}

// Only states whose start differs from 0 are listed; every other number, including unused ones,
// starts at 0, so AlphaBlendEnable, FogEnable and StencilEnable start off.
std::uint32_t DefaultRenderState(std::uint32_t state)
{
    switch (state) {
    case rs::ZEnable:
        return 1;
    case rs::FillMode:
        return fill::Solid;
    case rs::ShadeMode:
        return shade::Gouraud;
    case rs::ZWriteEnable:
        return 1;
    case rs::LastPixel:
        return 1;
    case rs::SrcBlend:
        return blend::One;
    case rs::DestBlend:
        return blend::Zero;
    case rs::CullMode:
        return cull::CounterClockwise;
    case rs::ZFunc:
        return cmp::LessEqual;
    case rs::AlphaFunc:
        return cmp::Always;
    case rs::StencilFail:
        return stencilop::Keep;
    case rs::StencilFunc:
        return cmp::Always;
    case rs::StencilMask:
        return 0xFFFFFFFFu;
    case rs::StencilWriteMask:
        return 0xFFFFFFFFu;
    case rs::Clipping:
        return 1;
    case rs::Lighting:
        return 1;
    case rs::ColorVertex:
        return 1;
    case rs::LocalViewer:
        return 1;
    case rs::DiffuseMaterialSource:
        return mcs::Color1;
    case rs::SpecularMaterialSource:
        return mcs::Color2;
    case rs::AmbientMaterialSource:
        return mcs::Color2;
    case rs::PointSize:
        return 1;
    case rs::PointSizeMin:
        return 1;
    case rs::PointScaleA:
        return 1;
    case rs::MultisampleAntialias:
        return 1;
    case rs::MultisampleMask:
        return 0xFFFFFFFFu;
    case rs::BlendOp:
        return blendop::Add;
    default:
        return 0;
    }
}

// Only stage 0 combines anything by default (colour modulated, alpha selected from the texture
// argument); later stages start disabled. TexCoordIndex equals the stage, so stage 2 reads texture
// set 2.
std::uint32_t DefaultTextureStageState(std::uint32_t stage, std::uint32_t type)
{
    switch (type) {
    case tss::ColorOp:
        return stage == 0 ? top::Modulate : top::Disable;
    case tss::ColorArg1:
        return ta::Texture;
    case tss::ColorArg2:
        return ta::Current;
    case tss::AlphaOp:
        return stage == 0 ? top::SelectArg1 : top::Disable;
    case tss::AlphaArg1:
        return ta::Texture;
    case tss::AlphaArg2:
        return ta::Current;
    case tss::TexCoordIndex:
        return stage;
    case tss::AddressU:
    case tss::AddressV:
    case tss::AddressW:
        return address::Wrap;
    case tss::MagFilter:
        return texf::Point;
    case tss::MinFilter:
        return texf::Point;
    case tss::MipFilter:
        return texf::None;
    case tss::MaxAnisotropy:
        return 1;
    case tss::TextureTransformFlags:
        return ttff::Disable;
    case tss::ResultArg:
        return ta::Current;
    default:
        return 0;
    }
}

} // namespace gfx
