/*
 * Writes a string into a fixed-width field, cutting it when too long or padding it with NULs.
 */
#include "tests/support/ByteBuilder.h"

namespace bftest {

ByteBuilder& ByteBuilder::Fixed(std::string_view s, std::size_t width)
{
    std::size_t n = s.size() < width ? s.size() : width;
    Raw(s.data(), n);
    return Fill(0, width - n);
}

} // namespace bftest
