// Seed corpus of the sound-file fuzzer: short WAV files of each layout the game uses.

#include "tests/support/audio/AudioWriter.h"

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The output folder is argv[1], and without it nothing is written.
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    // These are four tones from the ToneSpec defaults, each changing one field besides its length:
    // none, two channels, the Wav8 format and a 44100 rate.
    std::vector<bftest::ToneSpec> specs(4);
    specs[0].seconds = 0.01;
    specs[1].channels = 2;
    specs[1].seconds = 0.01;
    specs[2].format = bftest::AudioFormat::Wav8;
    specs[2].seconds = 0.02;
    specs[3].rate = 44100;
    specs[3].seconds = 0.005;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const auto bytes = bftest::ToneBytes(specs[i]);
        // Files are named seed0 to seed3 and written in binary mode.
        std::ofstream out(dir + "/seed" + std::to_string(i), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
