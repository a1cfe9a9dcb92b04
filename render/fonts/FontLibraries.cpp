/*
 * Each accessor opens its library once, as a function-local static, from its versioned and plain
 * file names. Its entry names are listed in the same order as the index enums built from the same
 * list.
 */
#include "render/fonts/FontLibraries.h"

namespace fontlib {

#define BF_FONTLIB_NAME(name) #name,

qw::SharedLibrary& FreeType()
{
    static qw::SharedLibrary library({"libfreetype.so.6", "libfreetype.so"}, {BF_FREETYPE_ENTRIES(BF_FONTLIB_NAME)});
    return library;
}

qw::SharedLibrary& Fontconfig()
{
    static qw::SharedLibrary library({"libfontconfig.so.1", "libfontconfig.so"},
                                     {BF_FONTCONFIG_ENTRIES(BF_FONTLIB_NAME)});
    return library;
}

#undef BF_FONTLIB_NAME

} // namespace fontlib
