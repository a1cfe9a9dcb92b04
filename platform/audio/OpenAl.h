#pragma once
// OpenAL's entry points as the audio device uses them, reached through the library opened when a
// device is first opened: nothing before the first frame needs sound output, so the program does
// not name the library at start. Inside namespace audio the names below stand for the library's
// functions of the same names and are called the same way.

#include "services/base/SharedLibrary.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstddef>
#include <string>

namespace audio {

// X(name): every entry point the device calls.
// clang-format off
#define BF_OPENAL_ENTRIES(X) \
    X(alcOpenDevice) \
    X(alcCloseDevice) \
    X(alcCreateContext) \
    X(alcDestroyContext) \
    X(alcMakeContextCurrent) \
    X(alcSuspendContext) \
    X(alcProcessContext) \
    X(alcIsExtensionPresent) \
    X(alcGetProcAddress) \
    X(alGetError) \
    X(alDistanceModel) \
    X(alListenerfv) \
    X(alGetListenerfv) \
    X(alGenBuffers) \
    X(alDeleteBuffers) \
    X(alBufferData) \
    X(alGenSources) \
    X(alDeleteSources) \
    X(alSourcei) \
    X(alSourcef) \
    X(alSource3f) \
    X(alSourcefv) \
    X(alGetSourcei) \
    X(alGetSourcef) \
    X(alGetSourcefv) \
    X(alSourcePlay) \
    X(alSourcePlayv) \
    X(alSourceStopv) \
    X(alSourcePause) \
    X(alSourceStop) \
    X(alSourceRewind) \
    X(alSourceQueueBuffers) \
    X(alSourceUnqueueBuffers)
// clang-format on

namespace openal {

#define BF_OPENAL_INDEX(name) name##Index,
enum EntryIndex : std::size_t
{
    BF_OPENAL_ENTRIES(BF_OPENAL_INDEX) EntryCount
};
#undef BF_OPENAL_INDEX

// The library, opened on first use.
qw::SharedLibrary& Library();

} // namespace openal

// Opens the library if that has not been tried; false, with the reason, when it cannot be.
bool LoadOpenAl(std::string& error);

#define BF_OPENAL_CALL(name)                                                                                           \
    inline constexpr qw::LibraryCall<decltype(&::name), &openal::Library, openal::name##Index> name{};
BF_OPENAL_ENTRIES(BF_OPENAL_CALL)
#undef BF_OPENAL_CALL

} // namespace audio
