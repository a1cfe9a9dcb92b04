/*
 * Builds config-file seeds: the default application section alone and after a graphics section,
 * CRLF lines with a malformed entry, sections left open, an input record, and a lone begin marker.
 */
#include "services/base/BrickfallConfig.h"
#include "tests/support/SeedWriter.h"

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    qw::BrickfallSettings s;
    std::string app = "[Begin Brickfall Config]\n" + qw::FormatBrickfallConfig(s) + "[End Brickfall Config]\n";
    std::string gfx = "[Begin Graphics Config]\nWidth=800\n[End Graphics Config]\n";
    out.Add(app);
    out.Add(gfx + app);
    out.Add("[Begin Brickfall Config]\r\nSoundVolume = 80\r\nDefaultCam,r\r\n[End Brickfall Config]\r\n");
    out.Add("[Begin Brickfall Config]\nSoundVolume=1\n" + gfx);
    out.Add(
        "[Begin Input Config]\ndevice0 = guid 1a2b 3c 4d 5e 6f 70 81 92 a3 b4 c5; deadzone 500\n[End Input Config]\n");
    out.Add("[Begin Brickfall Config]");
    return out.Finish();
}
