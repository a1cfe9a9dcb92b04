#pragma once
// The audio platform layer: one output device with a 3-D listener, sound-effect buffers and the
// sounds played from them, and one streamed music track. The game's world is left-handed; every
// position and direction is handed over in game coordinates and converted here.

#include "platform/audio/SoundFile.h"
#include "render/math/qwVector3.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace audio {

// Volumes are hundredths of a decibel, clamped to -10000..0.
float VolumeToGain(int volume);

// Frequencies a sound accepts, in Hz (0 means the file's own rate).
constexpr std::uint32_t kMinFrequency = 100;
constexpr std::uint32_t kMaxFrequency = 200000;

class Device;
class Music;

// Decoded sound-effect data held by the device: the file's own layout, and for stereo files a
// mono mix, because only mono data can be positioned in 3-D. Shared by every sound made from it.
class Buffer
{
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    std::size_t Frames() const { return frames_; }
    unsigned AlBuffer() const { return buffer_; }
    unsigned AlMonoBuffer() const { return mono_ ? mono_ : buffer_; }

private:
    friend class Device;
    Buffer() = default;
    void Release();

    Device* device_ = nullptr; // the owner of the AL names; null once it closed
    unsigned buffer_ = 0;
    unsigned mono_ = 0;
    int rate_ = 0;
    int channels_ = 0;
    std::size_t frames_ = 0;
};

// One playable sound. It holds an AL source only while it plays or is paused, so the number of
// loaded sounds is not bounded by the sources the device can mix. 3-D settings given as deferred
// wait for the device's next Update.
class Sound
{
public:
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Plays from the current position (a sound that ran to its end starts again).
    void Play(bool loop);
    // Pauses; the position stays.
    void Stop();
    void Rewind();
    bool IsPlaying();

    void SetVolume(int volume);
    int Volume() const { return volume_; }
    // Hz; 0 restores the file's rate. False outside kMinFrequency..kMaxFrequency.
    bool SetFrequency(std::uint32_t hertz);
    std::uint32_t Frequency() const;

    bool Is3D() const { return positional_; }
    bool SetPosition(const qwVector3& position, bool deferred);
    bool SetMinDistance(float metres, bool deferred);
    bool SetMaxDistance(float metres, bool deferred);
    qwVector3 Position() const { return pending_.position; }
    float MinDistance() const { return pending_.minDistance; }
    float MaxDistance() const { return pending_.maxDistance; }

    // The creation flags the caller asked for, kept as given.
    std::uint32_t Flags() const { return flags_; }
    const std::shared_ptr<Buffer>& GetBuffer() const { return buffer_; }

    // What the mixer has now, in OpenAL's own coordinates (0 / defaults while the sound holds no
    // source): for tests and tools.
    unsigned AlSource() const { return source_; }
    unsigned AlBuffer() const;
    float AlGain() const;
    float AlPitch() const;
    qwVector3 AlPosition() const;
    int AlSampleOffset() const;
    bool AlLooping() const;
    bool IsPaused() const;
    float AlMaxDistance() const;
    float AlReferenceDistance() const;

private:
    friend class Device;
    Sound() = default;

    struct Spatial
    {
        qwVector3 position;
        float minDistance = 1.0f;
        float maxDistance = 1.0e9f;
    };

    bool Acquire();
    void ReleaseSource();
    void ApplySpatial();
    void ApplyGain();
    float EffectiveGain() const;

    Device* device_ = nullptr; // registered with it; null once it closed
    std::shared_ptr<Buffer> buffer_;
    std::uint32_t flags_ = 0;
    bool positional_ = false;
    bool looping_ = false;
    int volume_ = 0;
    float pitch_ = 1.0f;
    Spatial pending_;
    Spatial applied_;
    unsigned source_ = 0;
    unsigned lastSource_ = 0; // the source it let go of last, which may still hold its buffer
    std::size_t index_ = 0;   // place in the device's sound list
    std::size_t index3d_ = 0; // place in the device's 3-D list
};

// The music track: a file decoded a piece at a time into a few queued buffers on one streaming
// source. A feeder thread owned by the device keeps the queue full between frames and never calls
// game code; the end of a track is queued as an event code and announced through the notifier.
class Music
{
public:
    static constexpr int kComplete = 1;
    static constexpr int kUserAbort = 2;

    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Plays path. Without rebuild, the same path resumes the stream where it stopped; otherwise,
    // or for another path, the file is reopened from the start with a new event queue. False when
    // the file cannot be opened or yields no audio (error says why).
    bool Play(const std::string& path, bool rebuild, std::string& error);
    // Pauses the source and the feeder; the position stays.
    void Stop();
    // Ends the stream and closes its file.
    void Close();

    bool HasStream() const;
    bool IsPlaying() const;
    const std::string& Path() const { return path_; }
    void SetVolume(int volume);
    float Gain() const { return gain_; }
    float AlGain() const;
    // Sample frames of the current stream played so far.
    std::uint64_t PlayedFrames() const;
    // Files opened since the device opened; a resume opens none.
    std::uint64_t OpenCount() const { return openCount_; }

    // The current stream's event codes, oldest first.
    bool PopEvent(int& code);
    void PushEvent(int code);
    // Called on the feeder thread each time it queues an event; must be thread-safe.
    void SetEventNotifier(std::function<void()> notify);
    // Why the current track ended early (bad data part-way); empty when it did not. The feeder
    // never writes diagnostics itself, so the caller logs this on its own thread.
    std::string TakeError();

private:
    friend class Device;
    explicit Music(Device& device) : device_(device) {}
    bool Open(const std::string& path, std::string& error);
    std::size_t FillBuffer(unsigned buffer);
    void Feed();
    void StopFeeder();

    static constexpr int kBufferCount = 4;
    Device& device_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread feeder_;
    bool quit_ = false;
    bool paused_ = false;
    bool ended_ = false;
    bool eof_ = false;
    StreamDecoder decoder_;
    std::vector<std::int16_t> scratch_;
    std::size_t chunkFrames_ = 0;
    unsigned source_ = 0;
    unsigned buffers_[kBufferCount] = {};
    std::size_t bufferFrames_[kBufferCount] = {};
    std::uint64_t playedFrames_ = 0;
    std::uint64_t openCount_ = 0;
    std::string path_;
    float gain_ = 1.0f;
    std::vector<int> events_;
    std::string error_;
    std::function<void()> notify_;
};

// The output device and its listener. Closing (or destroying) it stops the music feeder, deletes
// every source before any buffer, and leaves sounds and buffers still held elsewhere inert.
class Device
{
public:
    Device();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Opens the named output device ("" for the default) and a context mixing at 22050 Hz.
    bool Open(const std::string& name, std::string& error);
    // A device that mixes only when asked, for exact output: 2 channels, 16 bits, at rate.
    bool OpenLoopback(int rate, std::string& error);
    void Close();
    bool IsOpen() const { return context_ != nullptr; }
    // Mixes frames stereo frames into out (loopback devices only).
    bool RenderLoopback(std::int16_t* out, int frames);
    // AL errors met by the last Close (0 when it was clean).
    int CloseErrors() const { return closeErrors_; }

    std::shared_ptr<Buffer> CreateBuffer(const Pcm& pcm, std::string& error);
    std::unique_ptr<Sound> CreateSound(std::shared_ptr<Buffer> buffer, bool positional, std::uint32_t flags);

    // A gain on every sound effect (not the music).
    void SetMasterGain(float gain);
    float MasterGain() const { return masterGain_; }

    void SetListenerPosition(const qwVector3& position, bool deferred);
    void SetListenerOrientation(const qwVector3& front, const qwVector3& top, bool deferred);
    // OpenAL's own listener values (right-handed), for tests and tools.
    qwVector3 AlListenerPosition() const;
    void AlListenerOrientation(qwVector3& at, qwVector3& up) const;

    // Commits deferred listener and 3-D settings and silences 3-D sounds beyond their maximum
    // distance. Once a frame; touches only the 3-D sounds and allocates nothing.
    void Update();

    Music& GetMusic() { return *music_; }
    // Sources held by sounds now (tests).
    std::size_t LiveSources() const { return sources_.size() - freeSources_.size(); }

private:
    friend class Sound;
    friend class Buffer;
    friend class Music;
    bool CreateContext(const int* attributes, std::string& error);
    void WarmUpdateRecords();
    // A free source: the one preferred when it is free, else any.
    unsigned AcquireSource(unsigned preferred = 0);
    // A new source from the library; 0 when the mixer has no voice left.
    unsigned NewSource();
    void ReleaseSource(unsigned source);
    void Register3D(Sound& sound);
    void Unregister(Sound& sound);
    void ApplyListener();

    void* device_ = nullptr;  // ALCdevice
    void* context_ = nullptr; // ALCcontext
    bool loopback_ = false;
    bool eventsUp_ = false;
    int closeErrors_ = 0;
    float masterGain_ = 1.0f;
    struct Listener
    {
        qwVector3 position;
        qwVector3 front{0.0f, 0.0f, 1.0f};
        qwVector3 top{0.0f, 1.0f, 0.0f};
    };
    Listener pendingListener_;
    Listener listener_;
    std::vector<unsigned> sources_;     // every AL source made
    std::vector<unsigned> freeSources_; // those no sound holds
    std::vector<Sound*> sounds_;
    std::vector<Sound*> sounds3d_;
    std::unordered_set<Buffer*> buffers_;
    std::unique_ptr<Music> music_;
};

} // namespace audio
