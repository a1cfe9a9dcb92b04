#pragma once
// The audio device: owns the output device with its 3-D listener, the cache of WAV files from
// which the sound manager's sounds are made, and the music player that plays one file at a time.
// Created on first use by Init, shut down and deleted by Shutdown after the sound manager.
//
// The end of a music track is announced as the program's message 0x8001: the player's feeder
// thread posts it to the window layer's message queue, and the handler registered in Initialize (through
// the registration hook, which the application points at its own handler list) reads the player's
// events on the main thread and calls the end-of-track function.

#include "render/math/qwVector3.h"
#include "services/base/qwSingleton.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace audio {
class Buffer;
class Device;
class Sound;
} // namespace audio

namespace window {
class Window;
}

// Result codes of the device's operations.
namespace qwAudioResult {
constexpr std::int32_t S_OK = 0;
constexpr std::int32_t E_FAIL = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t E_INVALIDARG = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t CO_E_NOTINITIALIZED = static_cast<std::int32_t>(0x800401F0u);
} // namespace qwAudioResult

// Sound-buffer capability flags as the sound manager passes them.
namespace qwSoundFlags {
constexpr std::uint32_t CTRL3D = 0x10;
constexpr std::uint32_t CTRLFREQUENCY = 0x20;
constexpr std::uint32_t CTRLVOLUME = 0x80;
constexpr std::uint32_t MUTE3DATMAXDISTANCE = 0x20000;
} // namespace qwSoundFlags

class qwAudioDevice : public qwSingleton<qwAudioDevice>
{
public:
    // The music message and the player's event codes.
    static constexpr std::uint32_t kMusicMessage = 0x8001; // application messages start at 0x8000
    static constexpr int EC_COMPLETE = 1;
    static constexpr int EC_USERABORT = 2;

    using MessageHandler = std::function<void(std::uint32_t wParam, std::int32_t lParam)>;

    // Which output Initialize opens: the default device, a named one, or a loopback device that
    // mixes only when asked (exact output for tests).
    struct OpenOptions
    {
        std::string deviceName;
        bool loopback = false;
    };

    qwAudioDevice();
    virtual ~qwAudioDevice();

    // The device; created on the first call.
    static qwAudioDevice* GetInstance();

    void SetOpenOptions(const OpenOptions& options) { options_ = options; }

    bool Initialize(window::Window* window);
    void Update();
    void Shutdown();
    bool IsInitialized() const { return initialized_; }
    bool IsEnabled() const { return enabled_; }

    // The mixer format is chosen when the device opens; the values are checked and kept.
    std::int32_t SetPrimaryBufferFormat(int channels, int samplesPerSecond, int bits);

    // Loads (or takes from the cache) the WAV file and makes one sound of it. algorithm is kept
    // for the callers' sake; one sound serves any bufferCount. A file that failed to load is named
    // once; later calls for it fail at once, until Shutdown.
    std::int32_t CreateSound(std::unique_ptr<audio::Sound>& sound, const std::string& file, std::uint32_t flags,
                             int algorithm, int bufferCount);

    // Plays a music file: the same path without rebuild resumes where it stopped; otherwise the
    // file is opened anew. S_OK, or E_FAIL when the file cannot be opened or holds no audio.
    std::int32_t PlayFile(const std::string& path, int volume, bool rebuild, std::function<void()> endOfTrack);
    void StopMusic();
    // Whether a music player exists (the device opened).
    bool HasMusicPlayer() const;
    void SetMusicVolume(int volume);

    // The volume of every sound effect, hundredths of a decibel; false without a device.
    bool SetEffectsVolume(int volume);

    bool SetListenerPosition(const qwVector3& position, bool deferred);
    bool SetListenerOrientation(const qwVector3& front, const qwVector3& top, bool deferred);

    // The music message's handler: drains the current track's event codes and calls the
    // end-of-track function on completion or abort.
    void OnMusicMessage(std::uint32_t wParam, std::int32_t lParam);

    // The samples of the file as an earlier CreateSound loaded them; null when none did.
    const audio::Buffer* FindLoaded(const std::string& file) const;

    // For tests and tools.
    audio::Device* GetPlatformDevice() { return device_.get(); }
    std::size_t GetCacheSize() const { return wavCache_.size(); }
    const std::string& GetMusicFile() const { return musicFile_; }
    window::Window* GetWindow() const { return window_; }
    // AL errors met by the last Shutdown.
    int GetShutdownErrors() const { return shutdownErrors_; }

private:
    bool initialized_ = false;
    bool enabled_ = false;
    std::unique_ptr<audio::Device> device_;
    std::string musicFile_;
    std::function<void()> endOfTrack_;
    window::Window* window_ = nullptr; // owned by the entry point
    std::map<std::string, std::shared_ptr<audio::Buffer>> wavCache_;
    // The files whose load failed in this run: tried and named once, then refused at once.
    std::set<std::string> failedLoads_;
    OpenOptions options_;
    int shutdownErrors_ = 0;
};
