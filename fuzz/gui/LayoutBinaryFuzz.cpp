// A binary layout file from memory, read, written and read back.

#include "LayoutRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzgui::RoundTrip(data, size, gui::LayoutForm::Binary);
}
