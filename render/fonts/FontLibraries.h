#pragma once
// FreeType and fontconfig, reached through the libraries opened when a font is first rendered or
// looked up: the first frame draws no text, so the program does not name them at start. The names
// in namespace fontlib stand for the libraries' functions of the same names.

#include "services/base/SharedLibrary.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>

namespace fontlib {

// clang-format off
#define BF_FREETYPE_ENTRIES(X) \
    X(FT_Init_FreeType) \
    X(FT_Done_FreeType) \
    X(FT_New_Face) \
    X(FT_Done_Face) \
    X(FT_Set_Pixel_Sizes) \
    X(FT_Set_Char_Size) \
    X(FT_Load_Char)
#define BF_FONTCONFIG_ENTRIES(X) \
    X(FcInitLoadConfigAndFonts) \
    X(FcConfigDestroy) \
    X(FcNameParse) \
    X(FcConfigSubstitute) \
    X(FcDefaultSubstitute) \
    X(FcFontMatch) \
    X(FcPatternGetString) \
    X(FcPatternDestroy)
// clang-format on

#define BF_FONTLIB_INDEX(name) name##Index,
enum FreeTypeIndex : std::size_t
{
    BF_FREETYPE_ENTRIES(BF_FONTLIB_INDEX) FreeTypeCount
};
enum FontconfigIndex : std::size_t
{
    BF_FONTCONFIG_ENTRIES(BF_FONTLIB_INDEX) FontconfigCount
};
#undef BF_FONTLIB_INDEX

// The libraries, each opened on first use.
qw::SharedLibrary& FreeType();
qw::SharedLibrary& Fontconfig();

#define BF_FREETYPE_CALL(name) inline constexpr qw::LibraryCall<decltype(&::name), &FreeType, name##Index> name{};
#define BF_FONTCONFIG_CALL(name) inline constexpr qw::LibraryCall<decltype(&::name), &Fontconfig, name##Index> name{};
BF_FREETYPE_ENTRIES(BF_FREETYPE_CALL)
BF_FONTCONFIG_ENTRIES(BF_FONTCONFIG_CALL)
#undef BF_FREETYPE_CALL
#undef BF_FONTCONFIG_CALL

} // namespace fontlib
