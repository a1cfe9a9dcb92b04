/*
 * Opens the OpenAL library once, on first use, with every entry name, and turns a failed load into
 * an error message.
 */
#include "platform/audio/OpenAl.h"

namespace audio {

namespace openal {

qw::SharedLibrary& Library()
{
#define BF_OPENAL_NAME(name) #name,
    // The macro expands to each entry's name as a string, in the same order as EntryIndex.
    static qw::SharedLibrary library({"libopenal.so.1", "libopenal.so"}, {BF_OPENAL_ENTRIES(BF_OPENAL_NAME)});
#undef BF_OPENAL_NAME
    return library;
}

} // namespace openal

bool LoadOpenAl(std::string& error)
{
    if (openal::Library().Open())
        return true;
    error = "the sound library cannot be loaded (" + openal::Library().Error() + ")";
    return false;
}

} // namespace audio
