#pragma once
// Builds little-endian binary fixtures byte by byte, so a test shows the bytes that matter.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace bftest {

class ByteBuilder
{
public:
    ByteBuilder& U8(std::uint8_t v) { return Raw(&v, 1); }
    ByteBuilder& U16(std::uint16_t v) { return Raw(&v, 2); }
    ByteBuilder& U32(std::uint32_t v) { return Raw(&v, 4); }
    ByteBuilder& I32(std::int32_t v) { return Raw(&v, 4); }
    ByteBuilder& U64(std::uint64_t v) { return Raw(&v, 8); }
    ByteBuilder& F32(float v) { return Raw(&v, 4); }
    ByteBuilder& F64(double v) { return Raw(&v, 8); }
    // The characters without a terminator.
    ByteBuilder& Str(std::string_view s) { return Raw(s.data(), s.size()); }
    // The characters and a NUL.
    ByteBuilder& CStr(std::string_view s) { return Str(s).U8(0); }
    // The characters, NUL-padded (or cut) to a fixed width.
    ByteBuilder& Fixed(std::string_view s, std::size_t width);
    ByteBuilder& Fill(std::uint8_t v, std::size_t count) { bytes_.insert(bytes_.end(), count, v); return *this; }
    ByteBuilder& Bytes(const std::vector<std::uint8_t>& v) { return Raw(v.data(), v.size()); }
    ByteBuilder& Raw(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    // Overwrites four bytes at a position already written (sizes known only at the end).
    ByteBuilder& PatchU32(std::size_t at, std::uint32_t v)
    {
        std::memcpy(bytes_.data() + at, &v, 4);
        return *this;
    }

    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }
    std::string AsString() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace bftest
