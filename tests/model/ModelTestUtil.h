#pragma once
// Small helpers shared by the model tests.

#include <string>
#include <vector>

#include "tests/support/ByteBuilder.h"
#include "tests/support/model/ModelFixtures.h"

namespace modeltest {

// A text as stored: length with the terminating zero, then the bytes.
inline void Text(bftest::ByteBuilder& b, const char* s)
{
    if (!s) {
        b.U32(0);
        return;
    }
    b.U32(static_cast<std::uint32_t>(std::string(s).size() + 1)).CStr(s);
}

inline void Append(bftest::ByteBuilder& b, const std::vector<std::uint8_t>& bytes)
{
    b.Bytes(bytes);
}

// The lines of a text form.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

inline bool HasLine(const std::string& text, const std::string& line)
{
    for (const auto& l : Lines(text)) {
        if (l == line)
            return true;
    }
    return false;
}

// Writes a record, reads it back into a fresh T, writes that again: both byte streams must agree,
// the stored body size must be the body's length, and the text forms must agree (they show every
// field the records hold).
template <typename T> std::unique_ptr<T> RoundTrip(T& original, bool readsOwnCode)
{
    std::vector<std::uint8_t> first = bftest::WriteBinary(original);
    EXPECT_FALSE(first.empty());
    if (first.size() >= 12) {
        std::uint32_t stored;
        std::memcpy(&stored, first.data() + 8, 4);
        if (stored != 0) {
            EXPECT_EQ(stored, first.size() - 12);
        }
        EXPECT_EQ(original.BodyBytes(), first.size() - 12);
    }
    auto back = bftest::ReadRecord<T>(readsOwnCode ? first : bftest::WithoutTypeCode(first));
    EXPECT_TRUE(back);
    if (!back)
        return nullptr;
    EXPECT_EQ(bftest::WriteBinary(*back), first);
    EXPECT_EQ(bftest::WriteText(*back), bftest::WriteText(original));
    return back;
}

} // namespace modeltest
