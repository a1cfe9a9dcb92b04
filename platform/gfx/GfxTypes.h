/*
 * Declares the shared vocabulary of the device interface: constants grouped by namespace,
 * enumerations whose numbers are compared exactly, and plain records passed by value or filled
 * through pointers. The functions declared here are defined in GfxTypes.cpp and depend only on
 * these constants, so a number changed here changes what FvfLayout, VertexCountFor and the
 * default-state tables return.
 */
#pragma once
// The values and records of the graphics device interface: result codes, formats, pools, flags,
// render and texture-stage states, and the plain records the device takes and fills. Numbers that
// other subsystems pass as they stand keep their long-established values; render states stay
// below 180 and stage states below 32 so the graphics manager's state caches cover them.

#include <bit>
#include <cstdint>
#include <string>

#include "render/math/Matrix.h"
#include "render/math/qwVector3.h"

namespace gfx {

using Matrix = math::Matrix;
using Viewport = math::Viewport; // whole back buffer after a reset, depth 0..1
using Vector3 = qwVector3;

// ---- Results ----
using Result = std::int32_t;
// Ok is the only success code defined; the others are failures.
inline constexpr Result Ok = 0;
// Each failure code is built from an unsigned literal with its top bit set, so the cast yields a
// negative Result.
inline constexpr Result DeviceLost = static_cast<Result>(0x88760868u);
inline constexpr Result DeviceNotReset = static_cast<Result>(0x88760869u);
inline constexpr Result NotAvailable = static_cast<Result>(0x8876086Au);
inline constexpr Result InvalidCall = static_cast<Result>(0x8876086Cu);
inline constexpr Result Fail = static_cast<Result>(0x80004005u);
inline constexpr Result OutOfMemory = static_cast<Result>(0x8007000Eu);
// Tests the sign alone, so a code not listed here still counts as failed when negative.
inline constexpr bool Failed(Result r)
{
    return r < 0;
}
// Every non-negative value succeeds, not only Ok.
inline constexpr bool Succeeded(Result r)
{
    return r >= 0;
}
// Returns "?" for codes outside the list above.
const char* ResultName(Result r);

// ---- Formats and resources ----
enum class Format : std::uint32_t
{
    // The numbers are not in declaration order (D32 at 71 sits below D15S1 at 73), so no range of
    // values can stand for a group; FormatBytes, IsDepthFormat and FormatName switch on each
    // value.
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    D16 = 80,
    D15S1 = 73,
    D24X8 = 77,
    D24S8 = 75,
    D24X4S4 = 79,
    D32 = 71,
    Index16 = 101,
    // VertexData marks vertex buffers in their descriptions and has no per-element size.
    VertexData = 100,
};
// Bytes per pixel (or per index) of a format; 0 for Unknown and VertexData.
std::uint32_t FormatBytes(Format f);
// True for the six D formats only; Index16 and the colour formats are not depth formats.
bool IsDepthFormat(Format f);
const char* FormatName(Format f);

// Default is 0 and the descriptions start there; the device refuses Reset while any Default-pool
// resource lives.
enum class Pool : std::uint32_t
{
    Default = 0,
    Managed = 1,
    SystemMem = 2,
};
// The number of pools; Pool values run 0 to 2, so they index arrays of this size directly.
inline constexpr std::uint32_t PoolCount = 3;

// Numbers are sparse (1, 3, 6, 7) and fill the descriptions' type fields.
enum class ResourceType : std::uint32_t
{
    Surface = 1,
    Texture = 3,
    VertexBuffer = 6,
    IndexBuffer = 7,
};

namespace usage {
// Usage bits, combined with OR.
inline constexpr std::uint32_t RenderTarget = 0x1;
inline constexpr std::uint32_t DepthStencil = 0x2;
inline constexpr std::uint32_t WriteOnly = 0x8;
inline constexpr std::uint32_t Dynamic = 0x200;
} // namespace usage

namespace lock {
// Lock flags, combined with OR and passed to Lock and LockRect.
inline constexpr std::uint32_t ReadOnly = 0x10;
inline constexpr std::uint32_t NoSysLock = 0x800;
inline constexpr std::uint32_t NoOverwrite = 0x1000;
inline constexpr std::uint32_t Discard = 0x2000;
} // namespace lock

// ---- Adapters and device creation ----
enum class DevType : std::uint32_t
{
    // The only device type; Caps starts with it.
    Hal = 1,
};

namespace create {
// Creation behaviour bits for CreateDevice.
inline constexpr std::uint32_t PureDevice = 0x10;
inline constexpr std::uint32_t SoftwareVP = 0x20;
inline constexpr std::uint32_t HardwareVP = 0x40;
inline constexpr std::uint32_t MixedVP = 0x80;
} // namespace create

namespace caps {
// Single bits, tested with AND.
inline constexpr std::uint32_t DevHwTransformAndLight = 0x10000;
inline constexpr std::uint32_t DevPureDevice = 0x100000;
inline constexpr std::uint32_t VtxDirectionalLights = 0x8;
inline constexpr std::uint32_t Caps2CanRenderWindowed = 0x80000;
inline constexpr std::uint32_t TexPow2 = 0x2;
inline constexpr std::uint32_t TexSquareOnly = 0x20;
} // namespace caps

enum class SwapEffect : std::uint32_t
{
    // The only swap effect, and PresentParams' default.
    Discard = 1,
};
// PresentParams' default multisample type.
inline constexpr std::uint32_t MultisampleNone = 0;

// The identifier flag the adapter enumeration passes (skip the driver-certification query).
inline constexpr std::uint32_t AdapterIdentifierNoWhql = 2;
// Create returns null unless the caller passes exactly this value.
inline constexpr std::uint32_t SdkVersion = 220;

// ---- Vertex formats ----
namespace fvf {
// Xyz and XyzRhw are values inside PositionMask, not separate bits: FvfLayout compares the masked
// field, so 0x6 or 0x8 there gives an invalid layout.
inline constexpr std::uint32_t Xyz = 0x2;
inline constexpr std::uint32_t XyzRhw = 0x4;
inline constexpr std::uint32_t PositionMask = 0xE;
inline constexpr std::uint32_t Normal = 0x10;
inline constexpr std::uint32_t Diffuse = 0x40;
inline constexpr std::uint32_t Specular = 0x80;
// Bits 8 to 11 hold the number of texture sets, 0 to 15.
inline constexpr std::uint32_t TexCountMask = 0xF00;
inline constexpr std::uint32_t TexCountShift = 8;
// Tex1 and Tex2 are counts shifted into that field (1 and 2), not independent bits; OR-ing them
// gives a count of 3.
inline constexpr std::uint32_t Tex1 = 0x100;
inline constexpr std::uint32_t Tex2 = 0x200;
} // namespace fvf

// Where each part of a vertex lies. An absent part has offset -1. Colours are stored as the bytes
// B, G, R, A (a little-endian 0xAARRGGBB word); each texture set is two floats.
struct FvfLayoutInfo
{
    // Total bytes per vertex; stays 0 when the layout is invalid.
    std::uint32_t stride = 0;
    // 0 whenever valid, since the position comes first.
    std::int32_t position = -1;
    std::uint32_t positionFloats = 0; // 3 (Xyz) or 4 (XyzRhw)
    std::int32_t normal = -1;
    std::int32_t diffuse = -1;
    std::int32_t specular = -1;
    // Only the first texCount entries of tex are filled.
    std::uint32_t texCount = 0;
    // Byte offsets of each texture set, 8 bytes apart.
    std::int32_t tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool valid = false; // false when the format names no position or more than 8 texture sets
};
FvfLayoutInfo FvfLayout(std::uint32_t fvf);

// ---- Transforms ----
namespace ts {
// World is 256, far above the others, and Count caps the accepted numbers at 512; Texture0 to
// Texture3 are consecutive, so Texture0 + stage picks one.
inline constexpr std::uint32_t View = 2;
inline constexpr std::uint32_t Projection = 3;
inline constexpr std::uint32_t Texture0 = 16;
inline constexpr std::uint32_t Texture1 = 17;
inline constexpr std::uint32_t Texture2 = 18;
inline constexpr std::uint32_t Texture3 = 19;
inline constexpr std::uint32_t World = 256;
inline constexpr std::uint32_t Count = 512; // numbers at or above this are refused
} // namespace ts

enum class PrimitiveType : std::uint32_t
{
    // Numbers start at 1; VertexCountFor answers 0 for any other value.
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};
// Vertices (or indices) a draw of that many primitives reads.
std::uint32_t VertexCountFor(PrimitiveType type, std::uint32_t primitiveCount);

namespace clear {
// Clear flags, combined with OR to choose which buffers Clear touches.
inline constexpr std::uint32_t Target = 0x1;
inline constexpr std::uint32_t ZBuffer = 0x2;
inline constexpr std::uint32_t Stencil = 0x4;
} // namespace clear

enum class LightType : std::uint32_t
{
    // Light records default to Directional.
    Point = 1,
    Spot = 2,
    Directional = 3,
};

// ---- Render states (numbers and values) ----
namespace rs {
// Render state numbers; their values sit in the namespaces below, and DefaultRenderState gives
// each one's start.
inline constexpr std::uint32_t ZEnable = 7;
inline constexpr std::uint32_t FillMode = 8;
inline constexpr std::uint32_t ShadeMode = 9;
inline constexpr std::uint32_t ZWriteEnable = 14;
inline constexpr std::uint32_t AlphaTestEnable = 15;
inline constexpr std::uint32_t LastPixel = 16;
inline constexpr std::uint32_t SrcBlend = 19;
inline constexpr std::uint32_t DestBlend = 20;
inline constexpr std::uint32_t CullMode = 22;
inline constexpr std::uint32_t ZFunc = 23;
inline constexpr std::uint32_t AlphaRef = 24;
inline constexpr std::uint32_t AlphaFunc = 25;
inline constexpr std::uint32_t DitherEnable = 26;
inline constexpr std::uint32_t AlphaBlendEnable = 27;
inline constexpr std::uint32_t FogEnable = 28;
inline constexpr std::uint32_t SpecularEnable = 29;
inline constexpr std::uint32_t FogColor = 34;
inline constexpr std::uint32_t FogTableMode = 35;
inline constexpr std::uint32_t FogStart = 36;   // float bits
inline constexpr std::uint32_t FogEnd = 37;     // float bits
inline constexpr std::uint32_t FogDensity = 38; // float bits
inline constexpr std::uint32_t ZBias = 47;
inline constexpr std::uint32_t RangeFogEnable = 48;
inline constexpr std::uint32_t StencilEnable = 52;
inline constexpr std::uint32_t StencilFail = 53;
inline constexpr std::uint32_t StencilZFail = 54;
inline constexpr std::uint32_t StencilPass = 55;
inline constexpr std::uint32_t StencilFunc = 56;
inline constexpr std::uint32_t StencilRef = 57;
inline constexpr std::uint32_t StencilMask = 58;
inline constexpr std::uint32_t StencilWriteMask = 59;
inline constexpr std::uint32_t TextureFactor = 60;
inline constexpr std::uint32_t Clipping = 136;
inline constexpr std::uint32_t Lighting = 137;
inline constexpr std::uint32_t Ambient = 139;
inline constexpr std::uint32_t FogVertexMode = 140;
inline constexpr std::uint32_t ColorVertex = 141;
inline constexpr std::uint32_t LocalViewer = 142;
inline constexpr std::uint32_t NormalizeNormals = 143;
inline constexpr std::uint32_t DiffuseMaterialSource = 145;
inline constexpr std::uint32_t SpecularMaterialSource = 146;
inline constexpr std::uint32_t AmbientMaterialSource = 147;
inline constexpr std::uint32_t EmissiveMaterialSource = 148;
inline constexpr std::uint32_t PointSize = 154;
inline constexpr std::uint32_t PointSizeMin = 155;
inline constexpr std::uint32_t PointScaleA = 158;
inline constexpr std::uint32_t MultisampleAntialias = 161;
inline constexpr std::uint32_t MultisampleMask = 162;
// ColorWriteEnable is not in the default table, so it starts at 0.
inline constexpr std::uint32_t ColorWriteEnable = 168;
inline constexpr std::uint32_t BlendOp = 171;
inline constexpr std::uint32_t Count = 256; // numbers at or above this are refused; below it stored
} // namespace rs

namespace fill {
// Fill, shade, blend, blend-op, cull, compare and stencil values start at 1, so a 0 in these
// states matches none of them.
inline constexpr std::uint32_t Point = 1;
inline constexpr std::uint32_t Wireframe = 2;
inline constexpr std::uint32_t Solid = 3;
} // namespace fill
namespace shade {
inline constexpr std::uint32_t Flat = 1;
inline constexpr std::uint32_t Gouraud = 2;
} // namespace shade
namespace blend {
// Source and destination blend factors; the default pair One, Zero writes the source unchanged.
inline constexpr std::uint32_t Zero = 1;
inline constexpr std::uint32_t One = 2;
inline constexpr std::uint32_t SrcColor = 3;
inline constexpr std::uint32_t InvSrcColor = 4;
inline constexpr std::uint32_t SrcAlpha = 5;
inline constexpr std::uint32_t InvSrcAlpha = 6;
inline constexpr std::uint32_t DestAlpha = 7;
inline constexpr std::uint32_t InvDestAlpha = 8;
inline constexpr std::uint32_t DestColor = 9;
inline constexpr std::uint32_t InvDestColor = 10;
} // namespace blend
namespace blendop {
// Add is the default BlendOp.
inline constexpr std::uint32_t Add = 1;
inline constexpr std::uint32_t Subtract = 2;
inline constexpr std::uint32_t RevSubtract = 3;
inline constexpr std::uint32_t Min = 4;
inline constexpr std::uint32_t Max = 5;
} // namespace blendop
namespace cull {
// CounterClockwise is the start value of CullMode.
inline constexpr std::uint32_t None = 1;
inline constexpr std::uint32_t Clockwise = 2;
inline constexpr std::uint32_t CounterClockwise = 3;
} // namespace cull
namespace cmp {
// Comparison functions in order from Never to Always; ZFunc starts at LessEqual, AlphaFunc and
// StencilFunc at Always.
inline constexpr std::uint32_t Never = 1;
inline constexpr std::uint32_t Less = 2;
inline constexpr std::uint32_t Equal = 3;
inline constexpr std::uint32_t LessEqual = 4;
inline constexpr std::uint32_t Greater = 5;
inline constexpr std::uint32_t NotEqual = 6;
inline constexpr std::uint32_t GreaterEqual = 7;
inline constexpr std::uint32_t Always = 8;
} // namespace cmp
namespace stencilop {
// StencilFail starts at Keep, while StencilZFail and StencilPass are absent from the default table
// and start at 0.
inline constexpr std::uint32_t Keep = 1;
inline constexpr std::uint32_t Zero = 2;
inline constexpr std::uint32_t Replace = 3;
} // namespace stencilop
namespace fog {
// None is 0, the start value of FogTableMode and FogVertexMode, which the default table leaves
// out.
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Exp = 1;
inline constexpr std::uint32_t Exp2 = 2;
inline constexpr std::uint32_t Linear = 3;
} // namespace fog
namespace mcs {
// Material is 0, so EmissiveMaterialSource, absent from the default table, starts at Material
// while diffuse starts at Color1 and specular and ambient at Color2.
inline constexpr std::uint32_t Material = 0;
inline constexpr std::uint32_t Color1 = 1;
inline constexpr std::uint32_t Color2 = 2;
} // namespace mcs

// ---- Texture-stage states (numbers and values) ----
inline constexpr std::uint32_t MaxTextureStages = 8;
namespace tss {
// Stage state numbers; DefaultTextureStageState gives the start of each per stage.
inline constexpr std::uint32_t ColorOp = 1;
inline constexpr std::uint32_t ColorArg1 = 2;
inline constexpr std::uint32_t ColorArg2 = 3;
inline constexpr std::uint32_t AlphaOp = 4;
inline constexpr std::uint32_t AlphaArg1 = 5;
inline constexpr std::uint32_t AlphaArg2 = 6;
inline constexpr std::uint32_t TexCoordIndex = 11;
inline constexpr std::uint32_t AddressU = 13;
inline constexpr std::uint32_t AddressV = 14;
inline constexpr std::uint32_t BorderColor = 15;
inline constexpr std::uint32_t MagFilter = 16;
inline constexpr std::uint32_t MinFilter = 17;
inline constexpr std::uint32_t MipFilter = 18;
inline constexpr std::uint32_t MipMapLodBias = 19;
inline constexpr std::uint32_t MaxMipLevel = 20;
inline constexpr std::uint32_t MaxAnisotropy = 21;
inline constexpr std::uint32_t TextureTransformFlags = 24;
inline constexpr std::uint32_t AddressW = 25;
inline constexpr std::uint32_t ColorArg0 = 26;
inline constexpr std::uint32_t AlphaArg0 = 27;
inline constexpr std::uint32_t ResultArg = 28;
inline constexpr std::uint32_t Count = 32; // numbers at or above this are refused
} // namespace tss
namespace top {
// Texture operations; Modulate is stage 0's colour default and Disable every later stage's.
inline constexpr std::uint32_t Disable = 1;
inline constexpr std::uint32_t SelectArg1 = 2;
inline constexpr std::uint32_t SelectArg2 = 3;
inline constexpr std::uint32_t Modulate = 4;
inline constexpr std::uint32_t Modulate2x = 5;
inline constexpr std::uint32_t Modulate4x = 6;
inline constexpr std::uint32_t Add = 7;
inline constexpr std::uint32_t AddSigned = 8;
inline constexpr std::uint32_t BlendDiffuseAlpha = 12;
inline constexpr std::uint32_t BlendTextureAlpha = 13;
inline constexpr std::uint32_t BlendCurrentAlpha = 16;
} // namespace top
namespace ta {
// The low values choose an argument's source; Complement and AlphaReplicate are modifier bits
// OR-ed on, for example Texture | Complement is 0x12.
inline constexpr std::uint32_t Diffuse = 0;
inline constexpr std::uint32_t Current = 1;
inline constexpr std::uint32_t Texture = 2;
inline constexpr std::uint32_t TFactor = 3;
inline constexpr std::uint32_t Specular = 4;
inline constexpr std::uint32_t Temp = 5;
inline constexpr std::uint32_t Complement = 0x10;
inline constexpr std::uint32_t AlphaReplicate = 0x20;
} // namespace ta
namespace tci {
// These values lie above the low 16 bits, where TexCoordIndex's default keeps the stage number;
// PassThru is 0, so the default is plain pass-through.
inline constexpr std::uint32_t PassThru = 0;
inline constexpr std::uint32_t CameraSpaceNormal = 0x10000;
inline constexpr std::uint32_t CameraSpacePosition = 0x20000;
inline constexpr std::uint32_t CameraSpaceReflectionVector = 0x30000;
} // namespace tci
namespace address {
// Every address mode starts at Wrap.
inline constexpr std::uint32_t Wrap = 1;
inline constexpr std::uint32_t Mirror = 2;
inline constexpr std::uint32_t Clamp = 3;
inline constexpr std::uint32_t Border = 4;
} // namespace address
namespace texf {
// None is only a start value for MipFilter; MagFilter and MinFilter start at Point.
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Point = 1;
inline constexpr std::uint32_t Linear = 2;
inline constexpr std::uint32_t Anisotropic = 3;
} // namespace texf
namespace ttff {
// Count1 to Count4 give a count; Projected is a separate bit OR-ed with one of them.
inline constexpr std::uint32_t Disable = 0;
inline constexpr std::uint32_t Count1 = 1;
inline constexpr std::uint32_t Count2 = 2;
inline constexpr std::uint32_t Count3 = 3;
inline constexpr std::uint32_t Count4 = 4;
inline constexpr std::uint32_t Projected = 0x100;
} // namespace ttff

// The fog start, end and density states carry a float's bits.
inline std::uint32_t FloatBits(float f)
{
    // Copies the bits without converting the value, so 1.0f becomes 0x3F800000 and BitsFloat turns
    // it back exactly.
    return std::bit_cast<std::uint32_t>(f);
}
inline float BitsFloat(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// The state a device starts in and returns to on a reset; the graphics manager's caches start
// from the same tables.
std::uint32_t DefaultRenderState(std::uint32_t state);
// Takes the stage because some defaults depend on it.
std::uint32_t DefaultTextureStageState(std::uint32_t stage, std::uint32_t type);

// ---- Records ----
struct ColorValue
{
    // Compared member by member with exact float equality.
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    constexpr bool operator==(const ColorValue&) const = default;
};

struct Rect
{
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const Rect&) const = default;
};

struct DisplayMode
{
    // Equality compares size, refresh rate and format, so modes differing only in refresh rate are
    // distinct.
    std::uint32_t width = 0, height = 0, refreshRate = 0;
    Format format = Format::Unknown;
    constexpr bool operator==(const DisplayMode&) const = default;
};

struct AdapterIdentifier
{
    std::string description;
};

struct Caps
{
    // Every capability field starts at 0, so an unfilled Caps claims nothing.
    DevType deviceType = DevType::Hal;
    std::uint32_t adapter = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t devCaps = 0;
    std::uint32_t textureCaps = 0;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    std::uint32_t vertexProcessingCaps = 0;
    std::uint32_t maxActiveLights = 0;
};

// Declared only so PresentParams can hold a pointer to it.
class WindowHost;

struct PresentParams
{
    // Reset writes the back-buffer size it used back into these fields.
    std::uint32_t backBufferWidth = 0, backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown;
    std::uint32_t backBufferCount = 0;
    std::uint32_t multiSampleType = MultisampleNone;
    SwapEffect swapEffect = SwapEffect::Discard;
    WindowHost* window = nullptr; // not owned
    bool windowed = true;
    // Off by default with depthFormat Unknown, so no depth buffer is asked for unless both are
    // set.
    bool autoDepthStencil = false;
    Format depthFormat = Format::Unknown;
};

struct Light
{
    LightType type = LightType::Directional;
    ColorValue diffuse, specular, ambient;
    Vector3 position, direction;
    float range = 0.0f, falloff = 0.0f;
    float attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
    float theta = 0.0f, phi = 0.0f;
};

struct Material
{
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0.0f;
};

struct LockedRect
{
    std::int32_t pitch = 0;
    // Points at the locked rectangle's first pixel, or the level's when the whole level is locked.
    void* bits = nullptr;
};

struct SurfaceDesc
{
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    std::uint32_t size = 0, width = 0, height = 0;
};

struct VertexBufferDesc
{
    // VertexData, for which FormatBytes gives 0.
    Format format = Format::VertexData;
    ResourceType type = ResourceType::VertexBuffer;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    std::uint32_t size = 0, fvf = 0;
};

struct IndexBufferDesc
{
    // Index16 is 2 bytes per index by FormatBytes.
    Format format = Format::Index16;
    ResourceType type = ResourceType::IndexBuffer;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    std::uint32_t size = 0;
};

} // namespace gfx
