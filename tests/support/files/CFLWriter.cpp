/*
 * Assembles a CFL3 archive. It writes a header with two directory fields that are patched once
 * they are known, then each member's length-prefixed block, then the directory's method, length
 * and block, and, when appended, a trailer. Each field takes the override set on the writer or
 * member when there is one, and otherwise the value computed from the content. Add only collects
 * members; all layout happens in Build.
 */
#include "tests/support/files/CFLWriter.h"

#include "services/base/SafeFile.h"
#include "tests/support/ByteBuilder.h"

#include <zlib.h>

#include <cstdlib>

namespace bftest {

namespace {

std::vector<std::uint8_t> Pack(std::string_view content, CFLMember::Packing packing)
{
    if (packing == CFLMember::Packing::Zlib)
        return CFLZlibBlock(content);
    return std::vector<std::uint8_t>(content.begin(), content.end());
}

CFLMember::Packing DefaultPacking(std::uint32_t methodId)
{
    // Only the low byte decides: 0x101 packs with zlib, 0x102 is stored.
    return (methodId & 0xFF) == 1 ? CFLMember::Packing::Zlib : CFLMember::Packing::Stored;
}

} // namespace

std::vector<std::uint8_t> CFLZlibBlock(std::string_view content, std::optional<std::uint32_t> declaredLength)
{
    uLongf packed = compressBound(static_cast<uLong>(content.size()));
    std::vector<std::uint8_t> stream(packed);
    if (compress(stream.data(), &packed, reinterpret_cast<const Bytef*>(content.data()),
                 static_cast<uLong>(content.size())) != Z_OK)
        std::abort();
    stream.resize(packed);
    ByteBuilder b;
    // The declared length comes before the stream and defaults to the content size, so a test can
    // declare a wrong one.
    b.U32(declaredLength.value_or(static_cast<std::uint32_t>(content.size()))).Bytes(stream);
    return b.Data();
}

CFLWriter& CFLWriter::Add(std::string name, std::string content, std::uint32_t methodId)
{
    CFLMember m;
    m.name = std::move(name);
    m.content = std::move(content);
    m.methodId = methodId;
    return Add(std::move(m));
}

CFLWriter& CFLWriter::Add(CFLMember member)
{
    members.push_back(std::move(member));
    return *this;
}

std::vector<std::uint8_t> CFLWriter::DirectoryBytes(const std::vector<std::uint32_t>& offsets) const
{
    ByteBuilder d;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const CFLMember& m = members[i];
        // Each entry is unpacked size, offset, method, 16-bit name length and name; offsets[i] is
        // read even when the offset is overridden, so it needs one value per member.
        d.U32(m.unpackedSize.value_or(static_cast<std::uint32_t>(m.content.size())))
            .U32(m.offset.value_or(offsets[i]))
            .U32(m.methodId)
            .U16(m.nameLength.value_or(static_cast<std::uint16_t>(m.name.size())))
            .Str(m.name);
    }
    return d.Data();
}

std::vector<std::uint8_t> CFLWriter::Build() const
{
    ByteBuilder out;
    out.Bytes(prefix);
    // Offsets count from base, the header's start, so a prefix does not shift them.
    const std::size_t base = out.Size();
    out.Str(headerTag.value_or("CFL3")).U32(0).U32(0);

    std::vector<std::uint32_t> offsets;
    for (const CFLMember& m : members) {
        // An offset points at the member's length field: with no prefix and the default tag, the
        // first member is at 12.
        offsets.push_back(static_cast<std::uint32_t>(out.Size() - base));
        const std::vector<std::uint8_t> block =
            m.block ? *m.block : Pack(m.content, m.packing.value_or(DefaultPacking(m.methodId)));
        out.U32(m.blockLength.value_or(static_cast<std::uint32_t>(block.size()))).Bytes(block);
    }

    // The size patched into the header is the unpacked directory's, while the block length field
    // counts the packed bytes.
    const std::vector<std::uint8_t> dir = directory ? *directory : DirectoryBytes(offsets);
    const std::size_t dirPos = out.Size() - base;
    std::vector<std::uint8_t> dirBlock;
    if (directoryBlock)
        dirBlock = *directoryBlock;
    else
        dirBlock = Pack(std::string_view(reinterpret_cast<const char*>(dir.data()), dir.size()),
                        DefaultPacking(directoryMethod));
    out.U32(directoryMethod)
        .U32(directoryBlockLength.value_or(static_cast<std::uint32_t>(dirBlock.size())))
        .Bytes(dirBlock);
    out.PatchU32(base + 4, directoryOffset.value_or(static_cast<std::uint32_t>(dirPos)));
    out.PatchU32(base + 8, directorySize.value_or(static_cast<std::uint32_t>(dir.size())));

    if (appended) {
        // Counts from base through the trailer's own 8 bytes with the default tag, that is, the
        // whole archive without the prefix.
        const std::size_t distance = out.Size() - base + 8;
        out.U32(trailerDistance.value_or(static_cast<std::uint32_t>(distance))).Str(trailerTag.value_or("3CFL"));
    }
    std::vector<std::uint8_t> bytes = out.Data();
    // Applies to the whole output, prefix included; a length at or above the size changes nothing.
    if (truncateTo && *truncateTo < bytes.size())
        bytes.resize(*truncateTo);
    return bytes;
}

bool CFLWriter::WriteFile(const std::string& path) const
{
    const std::vector<std::uint8_t> bytes = Build();
    return qw::WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace bftest
