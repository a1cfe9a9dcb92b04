#pragma once
// The one bounded reader of outside bytes: every format reader of the program pulls its bytes
// through it, so bounds are checked here and nowhere else. A short read sets the failure flag,
// leaves the target untouched and makes every later read fail too, so a reader can check once at
// the end of a record.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace qw {

class ByteReader
{
public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

    std::size_t Size() const { return size_; }
    std::size_t Tell() const { return pos_; }
    std::size_t Remaining() const { return size_ - pos_; }
    bool Failed() const { return failed_; }
    bool AtEnd() const { return pos_ >= size_; }
    bool HasBytes(std::size_t n) const { return !failed_ && n <= size_ - pos_; }
    void Fail() { failed_ = true; }
    void ClearFailure() { failed_ = false; }

    // Moves to an absolute position; a position past the end fails and leaves the position alone.
    bool Seek(std::size_t pos)
    {
        if (pos > size_) {
            failed_ = true;
            return false;
        }
        pos_ = pos;
        return !failed_;
    }

    bool Skip(std::size_t n)
    {
        if (!HasBytes(n)) {
            failed_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }

    bool Read(void* dst, std::size_t n)
    {
        if (!HasBytes(n)) {
            failed_ = true;
            return false;
        }
        if (n != 0)
            std::memcpy(dst, data_ + pos_, n);
        pos_ += n;
        return true;
    }

    // A view of the next n bytes (valid while the underlying buffer lives); empty on a short read.
    std::span<const std::uint8_t> Take(std::size_t n)
    {
        if (!HasBytes(n)) {
            failed_ = true;
            return {};
        }
        std::span<const std::uint8_t> out(data_ + pos_, n);
        pos_ += n;
        return out;
    }

    // Reads n bytes as a string; used after the caller has bounded n by Remaining().
    bool ReadString(std::string& out, std::size_t n)
    {
        if (!HasBytes(n)) {
            failed_ = true;
            return false;
        }
        out.assign(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return true;
    }

    // Little-endian scalar; the target keeps its value on a short read.
    template <typename T> bool ReadLE(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        static_assert(std::endian::native == std::endian::little, "big-endian hosts need byte swapping here");
        return Read(&value, sizeof(T));
    }

    std::uint8_t U8() { return Get<std::uint8_t>(); }
    std::uint16_t U16() { return Get<std::uint16_t>(); }
    std::uint32_t U32() { return Get<std::uint32_t>(); }
    std::int32_t I32() { return Get<std::int32_t>(); }
    std::int16_t I16() { return Get<std::int16_t>(); }
    float F32() { return Get<float>(); }

private:
    template <typename T> T Get()
    {
        T v{};
        ReadLE(v);
        return v;
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace qw
