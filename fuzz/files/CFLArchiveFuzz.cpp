// Mounts any bytes as a CFL3 archive, then reads every entry it lists in full, through the same
// streams the file manager hands out, in binary and in text mode, and mounts the bytes once more
// under a small memory limit.

#include "services/files/CFLPackHandler.h"
#include "services/files/PackedStreams.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

namespace {

void Drain(std::istream& in)
{
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    CFLPackHandler pack;
    if (!pack.Mount("fuzz.cfz", CFLMemoryOpener(bytes)))
        return 0;
    for (const std::string& name : pack.list("", ".*")) {
        for (bool binary : {true, false}) {
            CFLBuffer member;
            if (!pack.open(name, member))
                continue;
            std::unique_ptr<std::streambuf> buf = std::make_unique<PackedBinaryBuf>(std::move(member));
            if (!binary)
                buf = std::make_unique<CrLfFilterBuf>(std::move(buf));
            OwningIStream in(std::move(buf));
            if (binary) {
                in.seekg(-4, std::ios::end);
                in.clear();
                in.seekg(0);
            }
            Drain(in);
        }
    }
    // Again as a later archive under a small memory limit: refused, or winning over its own entries.
    pack.Mount("again.cfz", CFLMemoryOpener(bytes), 4096);
    return 0;
}
