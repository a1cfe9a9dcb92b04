/*
 * Writes five seeds, each a plan byte from the archive fuzzer followed by one archive of every
 * field kind, including an empty string and one with a zero byte.
 */
#include "services/base/qwArchive.h"
#include "tests/support/SeedWriter.h"

#include <sstream>

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    for (std::uint8_t plan : {0x00, 0x1B, 0xAA, 0xE4, 0x55}) {
        std::stringbuf buf;
        buf.sputc(static_cast<char>(plan));
        qwOutArchive a(&buf);
        a.WriteBool(true).WriteInt(42).WriteFloat(1.5f).WriteString("Window").WriteString("").WriteBytes("abcd", 4);
        a.WriteString(std::string("a\0b", 3)).WriteInt(-1);
        out.Add(buf.str());
    }
    return out.Finish();
}
