// The XML value helpers over any document: every element's text through the throwing and the
// non-throwing readers.
#include "services/base/qwXml.h"

#include <cstdint>
#include <string_view>
#include <tinyxml2.h>

namespace {

// Sibling elements are visited by the loop and children by recursion, to a depth of 64; each
// element goes through the int, unsigned and float readers.
void Walk(const tinyxml2::XMLElement* e, int depth)
{
    for (; e && depth < 64; e = e->NextSiblingElement()) {
        std::int32_t i = 0;
        std::uint32_t u = 0;
        float f = 0;
        bool okInt = qw::TryGetXmlInt(e, i);
        qw::TryGetXmlUnsigned(e, u);
        qw::TryGetXmlFloat(e, f);
        try {
            std::int32_t thrown = GetXmlInt(e);
            // The throwing int reader succeeded here, so the non-throwing one must have succeeded
            // too and read the same value.
            if (!okInt || thrown != i)
                __builtin_trap(); // the two forms must agree
        } catch (const std::bad_cast&) {
            // The throwing reader refused, so the non-throwing one must have refused too.
            if (okInt)
                __builtin_trap();
        }
        // The float and unsigned readers may throw on any text; only a crash counts.
        try {
            GetXmlFloat(e);
            GetXmlUnsigned(e);
        } catch (const std::bad_cast&) {
        }
        GetXmlText(e);
        Walk(e->FirstChildElement(), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tinyxml2::XMLDocument doc;
    if (!qw::ParseXmlText(doc, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    Walk(doc.FirstChildElement(), 0);
    // Writing into the parsed document must not crash either.
    SetXmlValue(&doc, "added", "1");
    return 0;
}
