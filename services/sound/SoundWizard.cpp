/*
 * Keeps the game's sound effects by number, plays them, and runs a music playlist. Sounds come
 * from the audio device, or from a pool of stopped ones: Retire moves a sound's map node into
 * spareSounds_, and CreateSound, through Reuse, takes back a spare that has the same loaded
 * samples and flags, under a new number. Update polls the tasks each frame. Removal tasks retire a
 * sound once it stops, and are kept for reuse when they finish. Sequence tasks step through a
 * sequence's parts. The device calls EndOfTrack when a track ends, which advances the playlist.
 * Shutdown must run before the device is deleted.
 */
#include "services/sound/SoundWizard.h"

#include <algorithm>
#include <array>

#include "platform/audio/Device.h"
#include "services/base/FileIterator.h"
#include "services/base/ServicesEnvironment.h"
#include "services/base/qwDiagnostics.h"
#include "services/sound/qwAudioDevice.h"

namespace {

// Removes a sound once it has stopped playing, whether it ran to its end or was paused. It is
// added only when the sound was started, so a click too short to be seen playing between two
// polls still goes.
class RemoveWhenDoneTask : public SoundWizard::Task
{
public:
    // Retires the sound when it is done, through the wizard's own call.
    using Retire = void (SoundWizard::*)(SoundWizard::SWHandle&);

    // The handle may be empty for a task built in advance by Preload; Watch gives it the real
    // handle before it is queued.
    RemoveWhenDoneTask(const SoundWizard::SWHandle& handle, Retire retire) : handle_(handle), retire_(retire) {}
    // A kept task watches the next sound.
    void Watch(const SoundWizard::SWHandle& handle) { handle_ = handle; }

    // True ends the task. A sound already removed or retired elsewhere ends it without a second
    // retire.
    bool Poll(SoundWizard& wizard) override
    {
        if (!wizard.GetSound(handle_))
            return true;
        if (wizard.IsPlaying(handle_))
            return false;
        (wizard.*retire_)(handle_);
        return true;
    }

private:
    // A copy: Retire empties this copy only, so the caller's handle keeps its number, which then
    // finds no sound.
    SoundWizard::SWHandle handle_;
    Retire retire_;
};

// Plays a sequence's parts one after another: the start part, then the loop part until its owner
// stops it, then the stop part.
class SequenceTask : public SoundWizard::Task
{
public:
    // The sequence is copied, so RemoveSequence erasing the entry leaves the task with handles
    // that find nothing, and it runs out on its next polls.
    explicit SequenceTask(const SoundWizard::Sequence& sequence) : sequence_(sequence) {}

    bool Poll(SoundWizard& wizard) override
    {
        // State 0 waits on the start part, 1 on the loop part, 2 on the stop part. An empty start
        // handle reads as not playing, so a sequence without one moves on at the first poll.
        switch (state_) {
        case 0:
            if (wizard.IsPlaying(sequence_.start))
                return false;
            if (sequence_.loop.IsValid()) {
                wizard.LoopSound(sequence_.loop, 0);
                state_ = 1;
            } else if (sequence_.stop.IsValid()) {
                wizard.PlaySound(sequence_.stop, false, 0);
                state_ = 2;
            } else {
                return true;
            }
            return false;
        case 1:
            // A looping part never ends by itself; only StopSound, RemoveSound or muting ends this
            // state.
            if (wizard.IsPlaying(sequence_.loop))
                return false;
            if (sequence_.stop.IsValid())
                wizard.PlaySound(sequence_.stop, false, 0);
            state_ = 2;
            return false;
        default:
            // Done once the stop part is gone, empty or finished. An empty stop handle finds no
            // sound, so this is true at once.
            return !(wizard.GetSound(sequence_.stop) && wizard.IsPlaying(sequence_.stop));
        }
    }

private:
    SoundWizard::Sequence sequence_;
    int state_ = 0;
};

} // namespace

SoundWizard::SoundWizard() = default;

SoundWizard::~SoundWizard() = default;

// Each list gets room for kSpareSounds entries, so filling the pools up to that size reallocates
// nothing.
void SoundWizard::Initialize(qwAudioDevice* audioDevice, bool use3D)
{
    audioDevice_ = audioDevice;
    use3D_ = use3D;
    tasks_.reserve(kSpareSounds);
    spareSounds_.reserve(kSpareSounds);
    spareRemovals_.reserve(kSpareSounds);
}

void SoundWizard::Update(float)
{
    // An index loop that erases in place; i advances only past a task that stays. A finished
    // removal task is moved into the spare list while room is left; otherwise the erase destroys
    // it.
    for (std::size_t i = 0; i < tasks_.size();) {
        if (tasks_[i]->Poll(*this)) {
            if (dynamic_cast<RemoveWhenDoneTask*>(tasks_[i].get()) && spareRemovals_.size() < kSpareSounds)
                spareRemovals_.push_back(std::move(tasks_[i]));
            tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(i));
        } else
            ++i;
    }
}

// Spare sounds are cleared without a Stop call, since Retire already stopped and rewound them.
// Music is stopped either through StopMusic, when the playlist is active, or directly when a track
// was left playing.
void SoundWizard::Shutdown()
{
    for (auto& [number, sound] : sounds_) {
        sound->Stop();
        sound->Rewind();
    }
    sounds_.clear();
    spareSounds_.clear();
    sequences_.clear();
    tasks_.clear();
    spareRemovals_.clear();
    if (musicActive_) {
        StopMusic();
    } else if (musicPlaying_) {
        if (audioDevice_)
            audioDevice_->StopMusic();
        musicPlaying_ = false;
    }
    // The application deletes the device right after this; a sound call from a later destructor
    // must find no device rather than a freed one.
    audioDevice_ = nullptr;
}

audio::Sound* SoundWizard::GetSound(const SWHandle& handle) const
{
    // Negative numbers are the empty handle. A number whose sound was removed or retired finds
    // nothing, so every call made with a stale handle does nothing.
    if (handle.iHandle < 0)
        return nullptr;
    auto it = sounds_.find(handle.iHandle);
    return it == sounds_.end() ? nullptr : it->second.get();
}

SoundWizard::SWHandle SoundWizard::CreateSound(const std::string& file, bool frequencyControl, bool use3D,
                                               const qwVector3& position, float maxDistance, float minDistance)
{
    if (!audioDevice_)
        return {};
    // Volume control is always asked for. For example, use3D without frequency control gives
    // CTRLVOLUME | CTRL3D | MUTE3DATMAXDISTANCE, and only a spare with exactly these flags is
    // reused.
    std::uint32_t flags = qwSoundFlags::CTRLVOLUME;
    if (frequencyControl)
        flags |= qwSoundFlags::CTRLFREQUENCY;
    if (use3D)
        flags |= qwSoundFlags::CTRL3D | qwSoundFlags::MUTE3DATMAXDISTANCE;
    SWHandle handle = Reuse(file, flags);
    if (!handle.IsValid()) {
        std::unique_ptr<audio::Sound> sound;
        if (audioDevice_->CreateSound(sound, file, flags, 0, 1) != qwAudioResult::S_OK || !sound)
            return {};
        // Numbers come only from the increasing counter, so a stale handle cannot reach a later
        // sound.
        handle.iHandle = ++lastSoundNumber_;
        sounds_[handle.iHandle] = std::move(sound);
    }
    audio::Sound& sound = *sounds_[handle.iHandle];
    // Position and distances are set only when both this call and the wizard use 3D.
    if (use3D && use3D_) {
        sound.SetPosition(position, true);
        sound.SetMaxDistance(maxDistance, true);
        sound.SetMinDistance(minDistance, true);
    }
    return handle;
}

SoundWizard::SWHandle SoundWizard::Reuse(const std::string& file, std::uint32_t flags)
{
    // The device is asked for the loaded samples only when there is a spare to compare with them.
    const audio::Buffer* samples = spareSounds_.empty() ? nullptr : audioDevice_->FindLoaded(file);
    if (!samples)
        return {};
    for (std::size_t i = 0; i < spareSounds_.size(); ++i) {
        const audio::Sound& kept = *spareSounds_[i].mapped();
        if (kept.GetBuffer().get() != samples || kept.Flags() != flags)
            continue;
        Sounds::node_type entry = std::move(spareSounds_[i]);
        spareSounds_.erase(spareSounds_.begin() + static_cast<std::ptrdiff_t>(i));
        // The spare gets a fresh number before it goes back in, so handles to its retired use stay
        // stale.
        entry.key() = ++lastSoundNumber_;
        const SWHandle handle{entry.key(), -1};
        sounds_.insert(std::move(entry));
        return handle;
    }
    return {};
}

void SoundWizard::Preload(const std::string& file, bool use3D, int count)
{
    // All are made before any is put by, or each would take back the one put by before it.
    const qwVector3 origin{0.0f, 0.0f, 0.0f};
    // Room for kSpareSounds is enough, since wanted never exceeds it.
    std::array<SWHandle, kSpareSounds> made;
    // Never more than the pool has room for. For example, with three free places and count 5, at
    // most three are made; creation stops at the first failure.
    const std::size_t wanted = std::min<std::size_t>(std::max(count, 0), kSpareSounds - spareSounds_.size());
    std::size_t n = 0;
    while (n < wanted && (made[n] = CreateSound(file, false, use3D, origin, 100.0f, 4.0f)).IsValid())
        ++n;
    for (std::size_t i = 0; i < n; ++i) {
        Retire(made[i]);
        // And the task each play will need to go when it ends.
        if (spareRemovals_.size() < kSpareSounds)
            spareRemovals_.push_back(std::make_unique<RemoveWhenDoneTask>(SWHandle{}, &SoundWizard::Retire));
    }
}

// With the pool full, the sound is removed for good. Otherwise its node moves into the pool, and
// the caller's handle is emptied in either case.
void SoundWizard::Retire(SWHandle& handle)
{
    const auto it = sounds_.find(handle.iHandle);
    if (it == sounds_.end())
        return;
    if (spareSounds_.size() >= kSpareSounds) {
        RemoveSound(handle);
        return;
    }
    // Put by as a new sound of its samples would be: at the start, full volume, their own rate.
    audio::Sound& sound = *it->second;
    sound.Stop();
    sound.Rewind();
    sound.SetVolume(0);
    sound.SetFrequency(0);
    spareSounds_.push_back(sounds_.extract(it));
    handle.iHandle = -1;
}

void SoundWizard::PlaySound(const SWHandle& handle, bool removeWhenDone, int volume)
{
    // Muted, nothing plays and no removal task is queued.
    if (soundMuted_)
        return;
    audio::Sound* sound = GetSound(handle);
    if (!sound)
        return;
    sound->SetVolume(volume);
    sound->Play(false);
    if (!removeWhenDone)
        return;
    // A pooled removal task is reused when there is one; otherwise a new one is made.
    if (spareRemovals_.empty()) {
        tasks_.push_back(std::make_unique<RemoveWhenDoneTask>(handle, &SoundWizard::Retire));
    } else {
        static_cast<RemoveWhenDoneTask&>(*spareRemovals_.back()).Watch(handle);
        tasks_.push_back(std::move(spareRemovals_.back()));
        spareRemovals_.pop_back();
    }
}

SoundWizard::SWHandle SoundWizard::PlaySoundOnce(const std::string& file, int volume, bool use3D,
                                                 const qwVector3& position, bool removeWhenDone)
{
    if (soundMuted_)
        return {};
    // The returned handle goes stale once a removal task retires the sound, so later calls with it
    // do nothing.
    const SWHandle handle = CreateSound(file, false, use3D, position, 100.0f, 4.0f);
    PlaySound(handle, removeWhenDone, volume);
    return handle;
}

void SoundWizard::PlaySoundOnce(SWHandle& handle, const std::string& file, int volume, bool use3D,
                                const qwVector3& position, bool removeWhenDone)
{
    handle = PlaySoundOnce(file, volume, use3D, position, removeWhenDone);
}

void SoundWizard::LoopSound(const SWHandle& handle, int volume)
{
    if (soundMuted_)
        return;
    if (audio::Sound* sound = GetSound(handle)) {
        // Rewound first, so a loop restarted while playing begins from its start.
        sound->Rewind();
        sound->SetVolume(volume);
        sound->Play(true);
    }
}

void SoundWizard::StopSound(const SWHandle& handle)
{
    if (audio::Sound* sound = GetSound(handle))
        sound->Stop();
}

void SoundWizard::RemoveSound(SWHandle& handle)
{
    audio::Sound* sound = GetSound(handle);
    if (!sound)
        return;
    sound->Stop();
    sound->Rewind();
    // Erasing the map entry destroys the sound; the handle is emptied so it cannot be used again.
    sounds_.erase(handle.iHandle);
    handle.iHandle = -1;
}

bool SoundWizard::IsPlaying(const SWHandle& handle) const
{
    audio::Sound* sound = GetSound(handle);
    return sound && sound->IsPlaying();
}

bool SoundWizard::SetFrequency(const SWHandle& handle, std::uint32_t hertz)
{
    audio::Sound* sound = GetSound(handle);
    // The setters return false for a stale or empty handle, as well as when the sound refuses the
    // value.
    return sound && sound->SetFrequency(hertz);
}

bool SoundWizard::GetFrequency(const SWHandle& handle, std::uint32_t& hertz) const
{
    audio::Sound* sound = GetSound(handle);
    if (!sound)
        return false;
    hertz = sound->Frequency();
    return true;
}

bool SoundWizard::SetSoundPosition(const SWHandle& handle, const qwVector3& position)
{
    audio::Sound* sound = GetSound(handle);
    return sound && sound->SetPosition(position, true);
}

bool SoundWizard::SetMaxDistance(const SWHandle& handle, float metres)
{
    audio::Sound* sound = GetSound(handle);
    return sound && sound->SetMaxDistance(metres, true);
}

bool SoundWizard::SetMinDistance(const SWHandle& handle, float metres)
{
    audio::Sound* sound = GetSound(handle);
    return sound && sound->SetMinDistance(metres, true);
}

bool SoundWizard::SetListenerPosition(const qwVector3& position)
{
    // False while 3D is off or after Shutdown.
    return use3D_ && audioDevice_ && audioDevice_->SetListenerPosition(position, true);
}

bool SoundWizard::SetListenerOrientation(const qwVector3& front, const qwVector3& top)
{
    return use3D_ && audioDevice_ && audioDevice_->SetListenerOrientation(front, top, true);
}

SoundWizard::SWHandle SoundWizard::CreateSequence(const std::string& startFile, const std::string& loopFile,
                                                  const std::string& stopFile, std::int32_t value, bool use3D,
                                                  const qwVector3& position, float maxDistance, float minDistance)
{
    Sequence sequence;
    sequence.use3D = use3D;
    sequence.value = value;
    // Parts with an empty file name stay empty handles; they are positional only when both the
    // call and the wizard use 3D.
    const bool positional = use3D && use3D_;
    auto make = [&](const std::string& file) {
        return file.empty() ? SWHandle{} : CreateSound(file, false, positional, position, maxDistance, minDistance);
    };
    sequence.start = make(startFile);
    sequence.loop = make(loopFile);
    sequence.stop = make(stopFile);
    // Keyed on the first part that exists, so a sequence without a start part stays reachable.
    const SWHandle key = sequence.start.IsValid()  ? sequence.start
                         : sequence.loop.IsValid() ? sequence.loop
                                                   : sequence.stop;
    // When no part could be made, nothing is stored and the empty handle is returned.
    if (key.IsValid())
        sequences_.try_emplace(key.iHandle, sequence);
    return key;
}

void SoundWizard::PlaySequence(const SWHandle& handle, int)
{
    if (handle.iHandle < 0 || soundMuted_)
        return;
    auto it = sequences_.find(handle.iHandle);
    if (it == sequences_.end())
        return;
    // Each call queues its own SequenceTask with a copy of the entry, so two plays run
    // independently.
    PlaySound(it->second.start, false, 0);
    tasks_.push_back(std::make_unique<SequenceTask>(it->second));
}

SoundWizard::SWHandle SoundWizard::PlaySequenceOnce(const std::string& startFile, const std::string& loopFile,
                                                    const std::string& stopFile, std::int32_t value, bool use3D,
                                                    const qwVector3& position)
{
    if (soundMuted_)
        return {};
    const SWHandle handle = CreateSequence(startFile, loopFile, stopFile, value, use3D, position, 100.0f, 4.0f);
    if (handle.IsValid() && !soundMuted_)
        PlaySequence(handle, 0);
    return handle;
}

void SoundWizard::RemoveSequence(const SWHandle& handle)
{
    if (handle.iHandle < 0)
        return;
    auto it = sequences_.find(handle.iHandle);
    if (it == sequences_.end())
        return;
    // Copied before the erase, because RemoveSound then empties the copy's handles.
    Sequence sequence = it->second;
    sequences_.erase(it);
    RemoveSound(sequence.start);
    RemoveSound(sequence.loop);
    RemoveSound(sequence.stop);
}

bool SoundWizard::SetVolume(int level)
{
    return audioDevice_ && audioDevice_->SetEffectsVolume(level);
}

void SoundWizard::SetMusicVolume(int level)
{
    // Kept even without a music player, so the next track that starts uses it.
    musicVolume_ = level;
    if (audioDevice_ && audioDevice_->HasMusicPlayer())
        audioDevice_->SetMusicVolume(level);
}

// Sounds are stopped but kept. Queued removal tasks then retire them on the next Update. A
// sequence task finds LoopSound and PlaySound returning at once, and within three polls it reaches
// state 2 and ends.
void SoundWizard::SetSoundMuted(bool muted)
{
    soundMuted_ = muted;
    ServicesEnvironment::Get().GuiSound().SetGuiSoundOn(!muted);
    if (muted)
        for (auto& [number, sound] : sounds_)
            sound->Stop();
}

void SoundWizard::SetMusicMuted(bool muted)
{
    // musicActive_ is left as it was; PlayTrack then reports success without playing anything
    // while muted.
    musicMuted_ = muted;
    if (muted) {
        if (audioDevice_)
            audioDevice_->StopMusic();
        musicPlaying_ = false;
    }
}

bool SoundWizard::SetMusicDirectory(const std::string& folder)
{
    // The same folder returns false and leaves the playlist and its failure flag untouched.
    if (folder == musicFolder_)
        return false;
    musicFolder_ = folder;
    playlist_.clear();
    playlistPosition_ = 0;
    // A new folder gets a fresh try after an earlier total failure.
    playlistFailed_ = false;
    // One pattern at a time, so a ';' in the folder name cannot split it.
    for (const char* pattern : {"\\*.ogg", "\\*.mp3"})
        for (FileIterator it(folder + pattern); !it.AtEnd(); ++it)
            playlist_.push_back(folder + "\\" + *it);
    return !playlist_.empty();
}

bool SoundWizard::PlayMusic()
{
    if (playlist_.empty() || musicMuted_ || playlistFailed_ || !audioDevice_ || !audioDevice_->HasMusicPlayer())
        return false;
    musicActive_ = true;
    // A position past the end, for example after a shorter playlist was loaded, wraps to the first
    // track.
    if (playlistPosition_ >= playlist_.size())
        playlistPosition_ = 0;
    return PlayTrack(false);
}

void SoundWizard::StopMusic()
{
    musicActive_ = false;
    if (audioDevice_)
        audioDevice_->StopMusic();
    musicPlaying_ = false;
}

void SoundWizard::EndOfTrack()
{
    if (!musicActive_ || playlist_.empty())
        return;
    // Cyclic: with three tracks, position 2 goes to 0.
    playlistPosition_ = (playlistPosition_ + 1) % playlist_.size();
    PlayTrack(true);
}

// A track that cannot be started gives way to the next at once; after as many failures in a row as
// the playlist has tracks, the music stops for good instead of cycling through unplayable files.
bool SoundWizard::PlayTrack(bool rebuild)
{
    // Muted counts as success, so callers keep the playlist active.
    if (musicMuted_)
        return true;
    if (!audioDevice_)
        return false;
    // Each failure moves on by one track. For example, with two tracks that both fail from
    // position 1, tracks 1 and 0 are tried, and then the music stops. Retries pass rebuild as
    // true.
    for (std::size_t failures = 0; failures < playlist_.size(); ++failures) {
        const std::string& track = playlist_[playlistPosition_];
        if (audioDevice_->PlayFile(track, musicVolume_, rebuild, [this] { EndOfTrack(); }) == qwAudioResult::S_OK) {
            musicPlaying_ = true;
            return true;
        }
        playlistPosition_ = (playlistPosition_ + 1) % playlist_.size();
        rebuild = true;
    }
    qw::DebugPrintf("Sound: no track in the music folder \"%s\" can be played; the music stops\n",
                    musicFolder_.c_str());
    StopMusic();
    // Set after StopMusic; only a different folder clears it, and until then PlayMusic refuses.
    playlistFailed_ = true;
    return false;
}
