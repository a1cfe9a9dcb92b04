// The binary field readers over any bytes, in an order the first byte chooses.
#include "services/base/qwArchive.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Each two bits of the first byte pick one step's read, and the pattern repeats every four
    // steps; for example, 0xE4 gives bool, int then float, string, bytes.
    std::uint8_t plan = data[0];
    std::stringbuf buf(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    qwInArchive in(&buf);
    // At most 64 reads, and the loop stops at the first failed one.
    for (int step = 0; step < 64 && !in.Failed(); ++step) {
        bool b = false;
        std::int32_t i = 0;
        float f = 0;
        std::string s;
        char raw[16];
        switch ((plan >> (step % 4 * 2)) & 3) {
        case 0:
            in.ReadBool(b);
            break;
        case 1:
            in.ReadInt(i).ReadFloat(f);
            break;
        case 2:
            in.ReadString(s);
            // A decoded string can never be longer than all the bytes fed in.
            if (s.size() > size)
                __builtin_trap();
            break;
        default:
            // step % 17 runs from 0 to 16, so the count never goes past raw's 16 bytes.
            in.ReadBytes(raw, static_cast<std::size_t>(step % 17));
            break;
        }
    }
    // The failure is cleared first so the seek and the read still run on an archive that failed.
    in.ClearFailure();
    in.Seek(0);
    std::int32_t v;
    in.ReadInt(v);
    in.Tell();
    return 0;
}
