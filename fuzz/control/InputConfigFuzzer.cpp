// Bytes as "Brickfall.cfg": read the input section, write it back into the file, and read again;
// the records must come back the same.

#include "fuzz/control/FuzzScratch.h"
#include "services/control/JoystickConfig.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = bffuzz::WriteScratchFile("Brickfall.cfg", data, size);
    qw::JoystickConfigMap first;
    qw::ReadInputConfig(path, first);
    if (!qw::WriteInputConfig(path, first)) {
        std::fprintf(stderr, "rewriting the input section failed\n");
        std::abort();
    }
    qw::JoystickConfigMap second;
    if (!qw::ReadInputConfig(path, second) || second != first) {
        std::fprintf(stderr, "the input section did not read back the same (%zu records, then %zu)\n", first.size(),
                     second.size());
        std::abort();
    }
    return 0;
}
