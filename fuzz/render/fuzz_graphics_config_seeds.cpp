/*
 * Writes the seed corpus of the graphics config target: a whole graphics section alone, with a
 * font section, after another section, with CR LF lines and out-of-range values, and cut short by
 * a NUL byte.
 */
#include "tests/support/SeedWriter.h"

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    const std::string section = "[Begin Graphics Config]\n3DHardware=1\nFullScreen=0\nFSDisplayWidth=1024\n"
                                "FSDisplayHeight=768\nFS3DDisplayWidth=1024\nFS3DDisplayHeight=768\n"
                                "BitsPerPixel=32\nGfxDetail=1\nMagMinFiltering=Linear Mip\nEnableDepthStencil=1\n"
                                "DepthStencilFormat=D16\nDisplayDriver = Default\n[End Graphics Config]\n";
    const std::string fonts = "[Begin Font Config]\nLoadFont Title,Fonts\\Title Font.qwff\nLoadFont\n"
                              "LoadFont Name\n[End Font Config]\n";
    out.Add(section);
    out.Add(section + fonts);
    out.Add("[Begin Brickfall Config]\nSoundVolume=80\n[End Brickfall Config]\n" + section);
    out.Add("[Begin Graphics Config]\r\nFSDisplayWidth=99999999999999999999\r\nBitsPerPixel=-7\r\n"
            "[Begin Input Config]\r\ndevice0 = guid 1\r\n[End Input Config]\r\n");
    // The length keeps the embedded NUL: 24 + 11 + 1 + 11 = 47 characters plus the literal's
    // closing NUL make 48, so the text ends in a NUL right after "GfxDetail".
    out.Add(std::string("[Begin Graphics Config]\nFullScreen=\0"
                        "1\nGfxDetail",
                        48));
    return out.Finish();
}
