#pragma once
// The sound manager: everything in the game that makes a sound goes through it. It hands out value
// handles for loaded sounds and for sequences (a start, a loop and a stop part played one after
// another), polls its pending tasks every frame, drives the 3-D listener, the volumes and mutes,
// and plays music folders as playlists through the audio device. A static object; it touches no
// device until Initialize.

#include "render/math/qwVector3.h"
#include "services/base/qwSingleton.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class qwAudioDevice;

namespace audio {
class Sound;
}

class SoundWizard : public qwSingleton<SoundWizard>
{
public:
    struct SWHandle
    {
        std::int32_t iHandle = -1;
        std::int32_t iState_ID = -1;

        bool IsValid() const { return iHandle >= 0; }
        bool operator==(const SWHandle&) const = default;
    };

    SoundWizard();
    virtual ~SoundWizard();

    static SoundWizard* GetInstance() { return qwSingleton<SoundWizard>::GetInstance(); }

    void Initialize(qwAudioDevice* audioDevice, bool use3D);
    void Update(float dt);
    // Drops every sound and lets go of the device, which the application deletes next: every sound
    // call after it does nothing.
    void Shutdown();

    // Sounds.
    SWHandle CreateSound(const std::string& file, bool frequencyControl, bool use3D, const qwVector3& position,
                         float maxDistance, float minDistance);
    void PlaySound(const SWHandle& handle, bool removeWhenDone, int volume);
    SWHandle PlaySoundOnce(const std::string& file, int volume, bool use3D, const qwVector3& position,
                           bool removeWhenDone);
    // Loads the file and keeps count sounds of it ready for PlaySoundOnce, made as it makes them,
    // so its first plays load and make nothing.
    void Preload(const std::string& file, bool use3D, int count);
    // The script bridge's form: the handle comes back through the first argument.
    void PlaySoundOnce(SWHandle& handle, const std::string& file, int volume, bool use3D, const qwVector3& position,
                       bool removeWhenDone);
    void LoopSound(const SWHandle& handle, int volume);
    void StopSound(const SWHandle& handle);
    void RemoveSound(SWHandle& handle);
    void RemoveSound(SWHandle& handle, int, int) { RemoveSound(handle); }
    bool IsPlaying(const SWHandle& handle) const;
    bool SetFrequency(const SWHandle& handle, std::uint32_t hertz);
    bool GetFrequency(const SWHandle& handle, std::uint32_t& hertz) const;
    bool SetSoundPosition(const SWHandle& handle, const qwVector3& position);
    bool SetMaxDistance(const SWHandle& handle, float metres);
    bool SetMinDistance(const SWHandle& handle, float metres);
    bool SetListenerPosition(const qwVector3& position);
    bool SetListenerOrientation(const qwVector3& front, const qwVector3& top);

    // Sequences.
    SWHandle CreateSequence(const std::string& startFile, const std::string& loopFile, const std::string& stopFile,
                            std::int32_t value, bool use3D, const qwVector3& position, float maxDistance,
                            float minDistance);
    void PlaySequence(const SWHandle& handle, int ignored);
    SWHandle PlaySequenceOnce(const std::string& startFile, const std::string& loopFile, const std::string& stopFile,
                              std::int32_t value, bool use3D, const qwVector3& position);
    void RemoveSequence(const SWHandle& handle);

    // Volumes and mutes; volumes are hundredths of a decibel.
    bool SetVolume(int level);
    void SetMusicVolume(int level);
    int GetMusicVolume() const { return musicVolume_; }
    void SetSoundMuted(bool muted);
    void SetMusicMuted(bool muted);
    bool IsSoundMuted() const { return soundMuted_; }
    bool IsMusicMuted() const { return musicMuted_; }
    bool Is3DSoundEnabled() const { return use3D_; }

    // Music.
    bool SetMusicDirectory(const std::string& folder);
    bool PlayMusic();
    void StopMusic();
    // The audio device's end-of-track call.
    void EndOfTrack();

    // State for the HUD, tools and tests.
    const std::string& GetMusicDirectory() const { return musicFolder_; }
    const std::vector<std::string>& GetPlaylist() const { return playlist_; }
    std::size_t GetPlaylistPosition() const { return playlistPosition_; }
    bool IsMusicActive() const { return musicActive_; }
    bool IsMusicPlaying() const { return musicPlaying_; }
    std::size_t GetSoundCount() const { return sounds_.size(); }
    std::size_t GetTaskCount() const { return tasks_.size(); }
    std::size_t GetSequenceCount() const { return sequences_.size(); }
    audio::Sound* GetSound(const SWHandle& handle) const;

    struct Sequence
    {
        SWHandle start;
        SWHandle loop;
        SWHandle stop;
        bool removeWhenDone = false;
        bool use3D = false;
        std::int32_t value = 0;
    };

    // A pending job polled every frame; Poll returns true once it is finished.
    class Task
    {
    public:
        virtual ~Task() = default;
        virtual bool Poll(SoundWizard& wizard) = 0;
    };

private:
    using Sounds = std::map<std::int32_t, std::unique_ptr<audio::Sound>>;
    // How many finished one-shot sounds (and their removal tasks) are kept for the next plays.
    static constexpr std::size_t kSpareSounds = 32;

    bool PlayTrack(bool rebuild);
    // A one-shot sound that finished: kept, with its entry, for the next play of its samples.
    void Retire(SWHandle& handle);
    // A kept sound of the file's samples made with these flags, under a new number; an invalid
    // handle when none is kept.
    SWHandle Reuse(const std::string& file, std::uint32_t flags);

    qwAudioDevice* audioDevice_ = nullptr; // owned by the application
    std::map<std::int32_t, Sequence> sequences_;
    bool use3D_ = false;
    bool soundMuted_ = false;
    bool musicMuted_ = false;
    bool musicActive_ = false;
    bool musicPlaying_ = false;
    std::string musicFolder_;
    std::vector<std::string> playlist_;
    std::size_t playlistPosition_ = 0;
    bool playlistFailed_ = false; // no track of the folder could be played
    std::int32_t lastSoundNumber_ = 0;
    Sounds sounds_;
    std::vector<std::unique_ptr<Task>> tasks_;
    // Sounds that played once and finished, each in the entry it had: the next play of the same
    // samples takes one back instead of making a sound, an entry and a task again (a scoop scrapes
    // and clumps land many times a minute).
    std::vector<Sounds::node_type> spareSounds_;
    std::vector<std::unique_ptr<Task>> spareRemovals_;
    int musicVolume_ = 0;
};
