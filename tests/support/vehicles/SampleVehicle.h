#pragma once
// ".hkv" texts for tests, fuzz seeds and tools.

#include <string>

namespace bftest {

// A rear-driven four-wheeled car (1000 kg, three gears) with every key the builder and the
// validation read, each inside the validation's soft range, so validating it reports INFO lines
// only. The chassis frame is x forward, y left, z up (coordinate system 0); the wheels sit at
// x = +-1.5, y = +-0.8, wheels 1 and 2 at the front. A test changes a value by appending a
// section with the new line: a later line wins.
std::string SampleCarHkv();

} // namespace bftest
