/*
 * Runs an OpenAL output for the game's sounds: Device opens a real or loopback device, makes
 * buffers from 16-bit PCM, and makes sounds that play them. Stereo buffers also get a mono copy
 * for 3-D playback. Sources are pooled by the device: a sound takes one when it plays, returns it
 * once stopped or ended, and prefers the one it had last so its buffer needs no rebinding. The
 * listener and positional sounds keep pending settings that Update copies into applied ones once a
 * frame, unless a setter is told not to defer. Close detaches every sound and deletes all sources
 * before any buffer.
 */
#include "platform/audio/Device.h"

#include "platform/audio/OpenAl.h"
#include "services/base/qwDiagnostics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// The output frequency asked of a real device; a loopback device takes the rate its caller passes.
constexpr int kMixRate = 22050;

// The device keeps its library handles as untyped pointers; these give them back their types at
// each call.
ALCdevice* AsDevice(void* p)
{
    return static_cast<ALCdevice*>(p);
}

ALCcontext* AsContext(void* p)
{
    return static_cast<ALCcontext*>(p);
}

// The game's world is left-handed, OpenAL's right-handed: z flips.
void ToAl(const qwVector3& v, ALfloat out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

float DistanceSquared(const qwVector3& a, const qwVector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

float VolumeToGain(int volume)
{
    volume = std::clamp(volume, -10000, 0);
    // Volume is in hundredths of a decibel: -2000 gives 10^-1 = 0.1, -6000 gives 0.001, 0 gives 1.
    // Anything at or below -10000 is exactly silent rather than 10^-5.
    return volume <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// ---------------------------------------------------------------------------------------------
// Buffer

Buffer::~Buffer()
{
    Release();
}

// Returns at once once released, so both the destructor and Close may call it.
void Buffer::Release()
{
    if (!device_)
        return;
    // A free source keeps the last buffer it played; the library deletes no buffer a source holds.
    for (const unsigned source : device_->freeSources_) {
        ALint bound = 0;
        alGetSourcei(source, AL_BUFFER, &bound);
        if (bound != 0 && (static_cast<ALuint>(bound) == mono_ || static_cast<ALuint>(bound) == buffer_))
            alSourcei(source, AL_BUFFER, 0);
    }
    if (mono_)
        alDeleteBuffers(1, &mono_);
    if (buffer_)
        alDeleteBuffers(1, &buffer_);
    // Zeroed so a second call can never delete the same ids again.
    mono_ = buffer_ = 0;
    // Close loops until the device's set is empty, so this erase is what ends that loop.
    device_->buffers_.erase(this);
    device_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sound

Sound::~Sound()
{
    // After Close the device pointer is already null, so a sound outliving its device touches
    // nothing.
    if (device_) {
        ReleaseSource();
        device_->Unregister(*this);
    }
}

// True when the sound holds a source, taking one if needed. Fails without a device, a buffer or
// library buffer data, or when no voice is left. It then binds the buffer and sets pitch, rolloff,
// relative mode, position and gain from the stored values.
bool Sound::Acquire()
{
    if (source_)
        return true;
    if (!device_ || !buffer_ || !buffer_->AlBuffer())
        return false;
    source_ = device_->AcquireSource(lastSource_);
    if (!source_)
        return false;
    lastSource_ = source_;
    // The library allocates each time a buffer is set on a source: a sound played again gets the
    // source it let go of last when that is free, still holding its buffer.
    const ALuint data = positional_ ? buffer_->AlMonoBuffer() : buffer_->AlBuffer();
    ALint bound = 0;
    alGetSourcei(source_, AL_BUFFER, &bound);
    if (static_cast<ALuint>(bound) != data)
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(data));
    alSourcef(source_, AL_PITCH, pitch_);
    // A rolloff of 0 keeps distance from ever attenuating a flat sound.
    alSourcef(source_, AL_ROLLOFF_FACTOR, positional_ ? 1.0f : 0.0f);
    if (positional_) {
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
        ApplySpatial();
    } else {
        // Listener-relative at the origin: never fades, never pans.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    ApplyGain();
    return true;
}

// The device rewinds the source and puts it on its free list; lastSource_ is kept so the next
// Acquire may take the same one back.
void Sound::ReleaseSource()
{
    if (!source_)
        return;
    if (device_)
        device_->ReleaseSource(source_);
    source_ = 0;
}

// Sends the applied values, not the pending ones. With the inverse clamped model and rolloff 1,
// gain is ref / distance, so at twice the reference distance it halves.
void Sound::ApplySpatial()
{
    if (!source_ || !positional_)
        return;
    ALfloat p[3];
    ToAl(applied_.position, p);
    alSourcefv(source_, AL_POSITION, p);
    alSourcef(source_, AL_REFERENCE_DISTANCE, applied_.minDistance);
    alSourcef(source_, AL_MAX_DISTANCE, applied_.maxDistance);
}

// Volume gain times master gain, for example -2000 with master 0.5 gives 0.05. The clamped model
// stops attenuating at the maximum distance, which is why the cut to zero below is needed for
// silence there.
float Sound::EffectiveGain() const
{
    if (!device_)
        return 0.0f;
    // A 3-D sound falls silent beyond its maximum distance.
    if (positional_ &&
        DistanceSquared(applied_.position, device_->listener_.position) > applied_.maxDistance * applied_.maxDistance)
        return 0.0f;
    return VolumeToGain(volume_) * device_->masterGain_;
}

void Sound::ApplyGain()
{
    if (source_)
        alSourcef(source_, AL_GAIN, EffectiveGain());
}

// The loop flag is stored even without a source. Play is skipped while playing, so a playing sound
// does not restart and a paused one resumes where it stopped.
void Sound::Play(bool loop)
{
    looping_ = loop;
    if (!Acquire())
        return;
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        alSourcePlay(source_);
}

// A playing sound is only paused, keeping its source and offset, so Play resumes it. A paused one
// stays as it is. One that is stopped or never started gives its source back.
void Sound::Stop()
{
    if (!source_)
        return;
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        alSourcePause(source_);
    else if (state != AL_PAUSED)
        ReleaseSource();
}

// A paused sound also loses its source here, so its next Play starts from the beginning.
void Sound::Rewind()
{
    if (!source_)
        return;
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        alSourcei(source_, AL_SAMPLE_OFFSET, 0);
    else
        ReleaseSource(); // a fresh source starts at the beginning
}

// Not const: a sound found stopped gives its source back, and AcquireSource relies on this to
// reclaim voices.
bool Sound::IsPlaying()
{
    if (!source_)
        return false;
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED)
        ReleaseSource();
    return state == AL_PLAYING;
}

void Sound::SetVolume(int volume)
{
    volume_ = std::clamp(volume, -10000, 0);
    ApplyGain();
}

// 0 restores the buffer's own rate (pitch 1). Otherwise pitch is hertz over the buffer's rate, so
// 44100 on a 22050 buffer gives pitch 2. Without a source, the pitch waits for the next Acquire.
bool Sound::SetFrequency(std::uint32_t hertz)
{
    if (!buffer_ || buffer_->Rate() <= 0)
        return false;
    if (hertz != 0 && (hertz < kMinFrequency || hertz > kMaxFrequency))
        return false;
    pitch_ = hertz == 0 ? 1.0f : static_cast<float>(hertz) / static_cast<float>(buffer_->Rate());
    if (source_)
        alSourcef(source_, AL_PITCH, pitch_);
    return true;
}

std::uint32_t Sound::Frequency() const
{
    if (!buffer_)
        return 0;
    // The inverse of SetFrequency: 22050 × 2 rounds to 44100.
    return static_cast<std::uint32_t>(std::lround(static_cast<double>(buffer_->Rate()) * pitch_));
}

// Flat sounds refuse. The pending value is always stored for the next Update. An immediate set
// also redoes the gain, because the cut past maximum distance depends on distance to the listener.
bool Sound::SetPosition(const qwVector3& position, bool deferred)
{
    if (!positional_)
        return false;
    pending_.position = position;
    if (!deferred) {
        applied_.position = position;
        ApplySpatial();
        ApplyGain();
    }
    return true;
}

bool Sound::SetMinDistance(float metres, bool deferred)
{
    // The negated comparison also rejects NaN. Gain is not redone because EffectiveGain does not
    // read the minimum distance.
    if (!positional_ || !(metres > 0.0f))
        return false;
    pending_.minDistance = metres;
    if (!deferred) {
        applied_.minDistance = metres;
        ApplySpatial();
    }
    return true;
}

bool Sound::SetMaxDistance(float metres, bool deferred)
{
    if (!positional_ || !(metres > 0.0f))
        return false;
    pending_.maxDistance = metres;
    if (!deferred) {
        applied_.maxDistance = metres;
        ApplySpatial();
        // The maximum distance moves the silence cutoff, so gain is redone.
        ApplyGain();
    }
    return true;
}

// These readers report what the library holds. Without a source they give neutral values: buffer
// 0, gain 0, pitch 1, offset 0.
unsigned Sound::AlBuffer() const
{
    ALint id = 0;
    if (source_)
        alGetSourcei(source_, AL_BUFFER, &id);
    return static_cast<unsigned>(id);
}

float Sound::AlGain() const
{
    ALfloat v = 0.0f;
    if (source_)
        alGetSourcef(source_, AL_GAIN, &v);
    return v;
}

float Sound::AlPitch() const
{
    ALfloat v = 1.0f;
    if (source_)
        alGetSourcef(source_, AL_PITCH, &v);
    return v;
}

qwVector3 Sound::AlPosition() const
{
    ALfloat v[3] = {0.0f, 0.0f, 0.0f};
    if (source_)
        alGetSourcefv(source_, AL_POSITION, v);
    // Library coordinates, so z is still flipped relative to the game's.
    return qwVector3{v[0], v[1], v[2]};
}

int Sound::AlSampleOffset() const
{
    ALint v = 0;
    if (source_)
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &v);
    return v;
}

bool Sound::AlLooping() const
{
    ALint v = AL_FALSE;
    if (source_)
        alGetSourcei(source_, AL_LOOPING, &v);
    return v == AL_TRUE;
}

bool Sound::IsPaused() const
{
    ALint state = AL_INITIAL;
    if (source_)
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PAUSED;
}

float Sound::AlMaxDistance() const
{
    ALfloat v = 0.0f;
    if (source_)
        alGetSourcef(source_, AL_MAX_DISTANCE, &v);
    return v;
}

float Sound::AlReferenceDistance() const
{
    ALfloat v = 0.0f;
    if (source_)
        alGetSourcef(source_, AL_REFERENCE_DISTANCE, &v);
    return v;
}

// ---------------------------------------------------------------------------------------------
// Device

Device::Device() : music_(new Music(*this))
{
    // Room for as many voices as the mixer gives by default, so a busy moment that plays more
    // sounds at once than any before makes its new voice without growing the lists.
    sources_.reserve(256);
    freeSources_.reserve(256);
}

Device::~Device()
{
    Close();
}

// On failure the device is closed too, leaving the error text set. On success both listener copies
// are reset to defaults, so listener settings made while closed are dropped.
bool Device::CreateContext(const int* attributes, std::string& error)
{
    ALCcontext* context = alcCreateContext(AsDevice(device_), attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        error = "cannot create an audio context";
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(AsDevice(device_));
        device_ = nullptr;
        return false;
    }
    context_ = context;
    // The end of a music track is posted as an SDL event, which needs the events subsystem even
    // before (or without) a window.
    eventsUp_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    listener_ = pendingListener_ = Listener{};
    ApplyListener();
    WarmUpdateRecords();
    // Clears leftover library errors so later checks see only their own.
    alGetError();
    return true;
}

void Device::WarmUpdateRecords()
{
    // The library hands a playing source's changed settings to its mixer in records it keeps for
    // reuse, and makes one more whenever none is free: a sound that starts while others play and
    // change would make one then. As many voices as play at once all changing together, held for
    // the mixer until the last has changed, make the records now, while the game loads.
    constexpr int kVoices = 48;
    const std::int16_t silence[64] = {};
    ALuint buffer = 0;
    ALuint sources[kVoices] = {};
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, silence, sizeof silence, 22050);
    alGenSources(kVoices, sources);
    // If the buffer or the 48 sources could not be made, warming is skipped; the buffer is still
    // deleted and the error cleared.
    if (alGetError() == AL_NO_ERROR) {
        for (const ALuint source : sources) {
            alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcei(source, AL_LOOPING, AL_TRUE);
            alSourcef(source, AL_GAIN, 0.0f);
        }
        alSourcePlayv(kVoices, sources);
        // The suspension holds the 48 gain changes until processing, so all are outstanding at
        // once and the library needs a record for each.
        alcSuspendContext(AsContext(context_));
        for (const ALuint source : sources)
            alSourcef(source, AL_GAIN, 0.0f);
        alcProcessContext(AsContext(context_));
        alSourceStopv(kVoices, sources);
        alDeleteSources(kVoices, sources);
    }
    alDeleteBuffers(1, &buffer);
    alGetError();
}

// An open device returns true without reopening, ignoring the name. An empty name asks for the
// library's default device.
bool Device::Open(const std::string& name, std::string& error)
{
    if (IsOpen())
        return true;
    if (!LoadOpenAl(error))
        return false;
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device) {
        error = name.empty() ? "no audio output device" : "no audio output device named \"" + name + "\"";
        return false;
    }
    device_ = device;
    loopback_ = false;
    const ALCint attributes[] = {ALC_FREQUENCY, kMixRate, 0};
    return CreateContext(attributes, error);
}

// Needs the loopback extension. The context mixes 16-bit stereo at the given rate with HRTF off,
// and produces sound only when RenderLoopback is called.
bool Device::OpenLoopback(int rate, std::string& error)
{
    if (IsOpen())
        return true;
    if (!LoadOpenAl(error))
        return false;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "no loopback device";
        return false;
    }
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device) {
        error = "cannot open a loopback device";
        return false;
    }
    device_ = device;
    loopback_ = true;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 rate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    return CreateContext(attributes, error);
}

// The out array must hold frames × 2 samples because the loopback format is stereo: 512 frames
// fill 1024 values.
bool Device::RenderLoopback(std::int16_t* out, int frames)
{
    if (!IsOpen() || !loopback_ || frames <= 0)
        return false;
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(AsDevice(device_), "alcRenderSamplesSOFT"));
    if (!render)
        return false;
    render(AsDevice(device_), out, frames);
    return true;
}

// closeErrors_ counts the two stages that left a library error, 0 to 2, and is reset even when
// nothing was open.
void Device::Close()
{
    closeErrors_ = 0;
    if (!IsOpen())
        return;
    alGetError();
    music_->Close();
    // Sources go before the buffers they play.
    for (Sound* sound : sounds_) {
        // Detached sounds later skip ReleaseSource and Unregister, since their lists are gone.
        sound->source_ = 0;
        sound->device_ = nullptr;
    }
    sounds_.clear();
    sounds3d_.clear();
    if (!sources_.empty()) {
        for (ALuint source : sources_)
            alSourceStop(source);
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    }
    sources_.clear();
    freeSources_.clear();
    if (alGetError() != AL_NO_ERROR)
        ++closeErrors_;
    // The free list is already empty, so each Release deletes without scanning sources.
    while (!buffers_.empty())
        (*buffers_.begin())->Release();
    if (alGetError() != AL_NO_ERROR)
        ++closeErrors_;
    // The context is made non-current before it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(AsContext(context_));
    alcCloseDevice(AsDevice(device_));
    context_ = nullptr;
    device_ = nullptr;
    if (eventsUp_)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    eventsUp_ = false;
}

std::shared_ptr<Buffer> Device::CreateBuffer(const Pcm& pcm, std::string& error)
{
    if (!IsOpen()) {
        error = "no audio device";
        return nullptr;
    }
    // A stereo buffer of 1000 frames gives 1000 × 2 × 2 = 4000 bytes.
    if ((pcm.channels != 1 && pcm.channels != 2) || pcm.rate <= 0 || pcm.Frames() == 0) {
        error = "unusable sample data";
        return nullptr;
    }
    std::shared_ptr<Buffer> buffer(new Buffer);
    alGetError();
    alGenBuffers(1, &buffer->buffer_);
    const auto bytes =
        static_cast<ALsizei>(pcm.Frames() * static_cast<std::size_t>(pcm.channels) * sizeof(std::int16_t));
    alBufferData(buffer->buffer_, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(), bytes,
                 pcm.rate);
    if (pcm.channels == 2) {
        const std::vector<std::int16_t> mono = MixToMono(pcm);
        alGenBuffers(1, &buffer->mono_);
        alBufferData(buffer->mono_, AL_FORMAT_MONO16, mono.data(),
                     static_cast<ALsizei>(mono.size() * sizeof(std::int16_t)), pcm.rate);
    }
    buffer->device_ = this;
    // Registered before the error check, so on failure the dropped shared pointer's destructor
    // calls Release and deletes both ids.
    buffers_.insert(buffer.get());
    if (alGetError() != AL_NO_ERROR) {
        error = "the device refused the sample data";
        return nullptr;
    }
    buffer->rate_ = pcm.rate;
    buffer->channels_ = pcm.channels;
    buffer->frames_ = pcm.Frames();
    return buffer;
}

namespace {
// Sounds made while fewer sources than this exist get one set up for them at once.
constexpr std::size_t kPreparedSources = 128;
} // namespace

std::unique_ptr<Sound> Device::CreateSound(std::shared_ptr<Buffer> buffer, bool positional, std::uint32_t flags)
{
    // A buffer from another device is refused.
    if (!IsOpen() || !buffer || buffer->device_ != this)
        return nullptr;
    std::unique_ptr<Sound> sound(new Sound);
    sound->device_ = this;
    sound->buffer_ = std::move(buffer);
    sound->flags_ = flags;
    sound->positional_ = positional;
    // index_ is the sound's slot in sounds_, letting Unregister remove it without a search.
    sound->index_ = sounds_.size();
    sounds_.push_back(sound.get());
    if (positional)
        Register3D(*sound);
    // Set up on a source of its own now, while the game loads and voices are plenty: its first
    // play in the game sets nothing up in the library.
    if (sources_.size() < kPreparedSources) {
        // The new source goes straight onto the free list as lastSource_. Acquire then takes it
        // back as the preferred one and binds this sound's buffer, so the source still holds that
        // buffer at the first real play.
        if (const unsigned source = NewSource()) {
            ReleaseSource(source);
            sound->lastSource_ = source;
            if (sound->Acquire())
                sound->ReleaseSource();
        }
    }
    return sound;
}

void Device::Register3D(Sound& sound)
{
    sound.index3d_ = sounds3d_.size();
    sounds3d_.push_back(&sound);
}

void Device::Unregister(Sound& sound)
{
    // Swap-removal: the last entry fills the hole and its stored index is updated. Removing index
    // 1 of [a, b, c] leaves [a, c] with c at index 1. An index past the end is ignored.
    auto removeAt = [](std::vector<Sound*>& list, std::size_t index, std::size_t Sound::*slot) {
        if (index >= list.size())
            return;
        list[index] = list.back();
        list[index]->*slot = index;
        list.pop_back();
    };
    removeAt(sounds_, sound.index_, &Sound::index_);
    if (sound.positional_)
        removeAt(sounds3d_, sound.index3d_, &Sound::index3d_);
    sound.device_ = nullptr;
}

// Tries, in order, the preferred source if free, the most recently freed one, a new one, and
// finally voices reclaimed from sounds that ended. 0 means none.
unsigned Device::AcquireSource(unsigned preferred)
{
    if (const auto it = std::find(freeSources_.begin(), freeSources_.end(), preferred);
        preferred != 0 && it != freeSources_.end()) {
        freeSources_.erase(it);
        return preferred;
    }
    if (!freeSources_.empty()) {
        const unsigned source = freeSources_.back();
        freeSources_.pop_back();
        return source;
    }
    if (const unsigned source = NewSource())
        return source;
    // The mixer's voices are used up: take back those of sounds that ran to their end.
    for (Sound* sound : sounds_)
        if (sound->source_)
            sound->IsPlaying();
    // Reclaiming put at least one source on the free list, so this retry takes it.
    if (!freeSources_.empty())
        return AcquireSource();
    qw::DebugPrintf("Audio: no free voice for a sound (%zu in use)\n", sources_.size());
    return 0;
}

// Returns 0 when the library refuses, which is how a spent mixer shows. Every source made is kept
// in sources_ for Close to delete.
unsigned Device::NewSource()
{
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0)
        return 0;
    sources_.push_back(source);
    // Every source can come back at once without the list of free ones growing then.
    if (freeSources_.capacity() < sources_.capacity())
        freeSources_.reserve(sources_.capacity());
    return source;
}

// Rewinding stops the source and resets its offset. The buffer stays bound, which is what lets a
// sound reuse its last source cheaply.
void Device::ReleaseSource(unsigned source)
{
    alSourceRewind(source);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    freeSources_.push_back(source);
}

void Device::SetMasterGain(float gain)
{
    // Sounds without a source skip ApplyGain and pick up the new gain at Acquire.
    masterGain_ = std::clamp(gain, 0.0f, 1.0f);
    for (Sound* sound : sounds_)
        sound->ApplyGain();
}

// Sends the applied listener, not the pending one. Orientation goes as front then top, both
// z-flipped.
void Device::ApplyListener()
{
    ALfloat p[3];
    ToAl(listener_.position, p);
    alListenerfv(AL_POSITION, p);
    ALfloat orientation[6];
    ToAl(listener_.front, orientation);
    ToAl(listener_.top, orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
}

void Device::SetListenerPosition(const qwVector3& position, bool deferred)
{
    // While closed only the pending copy changes, and CreateContext resets it on open.
    pendingListener_.position = position;
    if (!deferred && IsOpen()) {
        listener_.position = position;
        ApplyListener();
    }
}

void Device::SetListenerOrientation(const qwVector3& front, const qwVector3& top, bool deferred)
{
    pendingListener_.front = front;
    pendingListener_.top = top;
    if (!deferred && IsOpen()) {
        listener_.front = front;
        listener_.top = top;
        ApplyListener();
    }
}

qwVector3 Device::AlListenerPosition() const
{
    ALfloat v[3] = {0.0f, 0.0f, 0.0f};
    if (IsOpen())
        alGetListenerfv(AL_POSITION, v);
    return qwVector3{v[0], v[1], v[2]};
}

void Device::AlListenerOrientation(qwVector3& at, qwVector3& up) const
{
    ALfloat v[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (IsOpen())
        alGetListenerfv(AL_ORIENTATION, v);
    at = qwVector3{v[0], v[1], v[2]};
    up = qwVector3{v[3], v[4], v[5]};
}

// Pending values become applied for the listener and every 3-D sound, including those without a
// source, so their next Acquire uses them. Only sounds with a source are sent to the library, and
// their gain is redone because the distance to the listener may have changed.
void Device::Update()
{
    if (!IsOpen())
        return;
    listener_ = pendingListener_;
    ApplyListener();
    for (Sound* sound : sounds3d_) {
        sound->applied_ = sound->pending_;
        if (sound->source_) {
            sound->ApplySpatial();
            sound->ApplyGain();
        }
    }
}

} // namespace audio
