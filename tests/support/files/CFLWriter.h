#pragma once
// Writes CFL3 archives for tests, fuzz seeds and the demo-content packer. Every field can be
// forced to any value, so tests can build damaged archives byte by byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bftest {

// A zlib member block: the declared unpacked length, then the zlib stream of the content.
std::vector<std::uint8_t> CFLZlibBlock(std::string_view content, std::optional<std::uint32_t> declaredLength = {});

struct CFLMember
{
    enum class Packing
    {
        Stored, // the content as is
        Zlib,   // CFLZlibBlock of the content
    };

    std::string name;
    std::string content;
    std::uint32_t methodId = 1;
    // Default: zlib when the method's low byte is 1, else stored.
    std::optional<Packing> packing;

    // Raw overrides of what the writer would put there.
    std::optional<std::vector<std::uint8_t>> block; // the stored block's bytes
    std::optional<std::uint32_t> blockLength;       // the stored block's length field
    std::optional<std::uint32_t> unpackedSize;      // the directory's unpacked size
    std::optional<std::uint32_t> offset;            // the directory's member offset
    std::optional<std::uint16_t> nameLength;        // the directory's name length
};

class CFLWriter
{
public:
    CFLWriter& Add(std::string name, std::string content, std::uint32_t methodId = 1);
    CFLWriter& Add(CFLMember member);

    // The archive bytes: plain form, or appended to the prefix with the trailer when Appended().
    std::vector<std::uint8_t> Build() const;
    // Writes Build() to a file, replacing it whole; false when it cannot.
    bool WriteFile(const std::string& path) const;

    // The directory, as the reader decodes it, for the given member offsets.
    std::vector<std::uint8_t> DirectoryBytes(const std::vector<std::uint32_t>& offsets) const;

    std::vector<CFLMember> members;
    std::uint32_t directoryMethod = 1;
    // Appended form: the archive follows these bytes and ends with the trailer.
    bool appended = false;
    std::vector<std::uint8_t> prefix;
    std::optional<std::uint32_t> trailerDistance;
    std::optional<std::string> headerTag;  // "CFL3"
    std::optional<std::string> trailerTag; // "3CFL"
    std::optional<std::uint32_t> directoryOffset;
    std::optional<std::uint32_t> directorySize;
    std::optional<std::uint32_t> directoryBlockLength;
    // Replaces the decoded directory's bytes (before packing with directoryMethod).
    std::optional<std::vector<std::uint8_t>> directory;
    // Replaces the directory's stored block entirely.
    std::optional<std::vector<std::uint8_t>> directoryBlock;
    // Cut the whole file to this many bytes.
    std::optional<std::size_t> truncateTo;
};

} // namespace bftest
