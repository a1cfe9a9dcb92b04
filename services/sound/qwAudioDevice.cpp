/*
 * Wraps a platform audio device as a singleton that is created on first use. Initialize opens a
 * normal or loopback output, points the music player's notifier at a posted application message,
 * and registers a handler that routes that message back to OnMusicMessage on the main thread.
 * CreateSound decodes each WAV file once into a shared buffer kept by file name and makes a new
 * sound from it on every call. PlayFile hands a path to the player and keeps the end-of-track
 * function that OnMusicMessage calls. Shutdown tears down the music, the cache and the device in
 * that order, and the destructor runs it too.
 */
#include "services/sound/qwAudioDevice.h"

#include "platform/audio/Device.h"
#include "platform/window/AppEvents.h"
#include "services/base/ServicesEnvironment.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"

// Ties the posted number to the window layer's message, so the message the feeder thread posts is
// the one the registered handler receives.
static_assert(qwAudioDevice::kMusicMessage == window::MSG_MUSIC_END);

namespace {

// Runs on the music feeder thread.
void PostMusicMessage()
{
    window::PostAppMessage(qwAudioDevice::kMusicMessage);
}

} // namespace

qwAudioDevice::qwAudioDevice() = default;

qwAudioDevice::~qwAudioDevice()
{
    Shutdown();
}

qwAudioDevice* qwAudioDevice::GetInstance()
{
    // The pointer from new is not kept: the second GetInstance reads back the instance that the
    // singleton base recorded.
    if (!qwSingleton<qwAudioDevice>::GetInstance())
        new qwAudioDevice; // deleted by the application's Shutdown
    return qwSingleton<qwAudioDevice>::GetInstance();
}

bool qwAudioDevice::Initialize(window::Window* window)
{
    // A repeated call returns true without using the new window or the options.
    if (initialized_)
        return true;
    window_ = window;
    auto device = std::make_unique<audio::Device>();
    std::string error;
    const bool opened =
        options_.loopback ? device->OpenLoopback(22050, error) : device->Open(options_.deviceName, error);
    if (!opened) {
        qw::DebugPrintf("Audio: %s\n", error.c_str());
        return false;
    }
    // The device is stored only once it has opened, so after a failed open HasMusicPlayer stays
    // false.
    device_ = std::move(device);
    // This check needs device_ to be set already; with 2 channels, 22050 Hz and 16 bits it passes.
    if (SetPrimaryBufferFormat(2, 22050, 16) != qwAudioResult::S_OK) {
        device_.reset();
        return false;
    }
    // The window's start registered the message type already; without a window it happens here,
    // still on this thread and before the music thread can post.
    window::RegisterAppMessages();
    device_->GetMusic().SetEventNotifier(PostMusicMessage);

    // The end-of-track message goes through the application's handler list (the services'
    // environment). The handler outlives this object in that list, so it finds the live device
    // each time instead of keeping a pointer.
    ServicesEnvironment::Get().Messages().AddMessageHandler(
        kMusicMessage, [](std::uint32_t wParam, std::int32_t lParam) {
            // After the object is deleted the lookup returns null and the message is dropped;
            // after Shutdown, OnMusicMessage returns early.
            if (qwAudioDevice* device = qwSingleton<qwAudioDevice>::GetInstance())
                device->OnMusicMessage(wParam, lParam);
        });

    initialized_ = true;
    enabled_ = true;
    return true;
}

void qwAudioDevice::Update()
{
    if (initialized_ && enabled_)
        device_->Update();
}

void qwAudioDevice::Shutdown()
{
    // The music goes first (its feeder joined), then the sources, then the cached data.
    if (device_)
        device_->GetMusic().Close();
    wavCache_.clear();
    // Forgetting the failures lets those files be tried again after the next Initialize.
    failedLoads_.clear();
    if (device_) {
        device_->Close();
        // Read before the reset; a second Shutdown, such as the destructor's, leaves the count
        // alone because device_ is then null.
        shutdownErrors_ = device_->CloseErrors();
    }
    device_.reset();
    musicFile_.clear();
    endOfTrack_ = nullptr;
    initialized_ = false;
    enabled_ = false;
}

std::int32_t qwAudioDevice::SetPrimaryBufferFormat(int channels, int samplesPerSecond, int bits)
{
    if (!device_)
        return qwAudioResult::CO_E_NOTINITIALIZED;
    // The values are only checked: S_OK changes nothing in the open device, and 3 channels or 24
    // bits give E_INVALIDARG.
    if (channels < 1 || channels > 2 || samplesPerSecond < 100 || samplesPerSecond > 200000 ||
        (bits != 8 && bits != 16))
        return qwAudioResult::E_INVALIDARG;
    return qwAudioResult::S_OK;
}

const audio::Buffer* qwAudioDevice::FindLoaded(const std::string& file) const
{
    const auto it = wavCache_.find(file);
    return it == wavCache_.end() ? nullptr : it->second.get();
}

std::int32_t qwAudioDevice::CreateSound(std::unique_ptr<audio::Sound>& sound, const std::string& file,
                                        std::uint32_t flags, int algorithm, int bufferCount)
{
    // Checked before the device, and algorithm is never read.
    if (file.empty() || bufferCount <= 0)
        return qwAudioResult::E_INVALIDARG;
    if (!device_)
        return qwAudioResult::CO_E_NOTINITIALIZED;

    std::shared_ptr<audio::Buffer> buffer;
    // A cached file shares its buffer, and each call still makes a new sound.
    if (auto it = wavCache_.find(file); it != wavCache_.end()) {
        buffer = it->second;
    } else if (failedLoads_.count(file) != 0) {
        // Named once when it failed: a button clicked again and again must not fill the log.
        return qwAudioResult::E_FAIL;
    } else {
        std::string path;
        std::string error;
        audio::Pcm pcm;
        const bool found = qw::FindPath(file, path);
        qw::RecordOpen(file, found);
        if (!found)
            error = "file not found";
        else if (audio::DecodeWavFile(path, pcm, error))
            buffer = device_->CreateBuffer(pcm, error);
        if (!buffer) {
            qw::DebugPrintf("Audio: cannot load \"%s\": %s\n", file.c_str(), error.c_str());
            // A missing file, a failed decode and a failed buffer all end here and are remembered.
            failedLoads_.insert(file);
            return qwAudioResult::E_FAIL;
        }
        wavCache_.emplace(file, buffer);
    }
    // The 3-D choice is the CTRL3D bit: flags 0x90 (CTRL3D | CTRLVOLUME) make a 3-D sound.
    std::unique_ptr<audio::Sound> made = device_->CreateSound(buffer, (flags & qwSoundFlags::CTRL3D) != 0, flags);
    // A failure here leaves the buffer cached and the file unmarked, so a later call tries again.
    if (!made)
        return qwAudioResult::E_FAIL;
    sound = std::move(made);
    return qwAudioResult::S_OK;
}

std::int32_t qwAudioDevice::PlayFile(const std::string& path, int volume, bool rebuild,
                                     std::function<void()> endOfTrack)
{
    // The function is replaced even when the call then fails.
    endOfTrack_ = std::move(endOfTrack);
    if (!device_)
        return qwAudioResult::CO_E_NOTINITIALIZED;
    audio::Music& music = device_->GetMusic();
    // Computed before musicFile_ is overwritten: playing "a" again without rebuild resumes it,
    // while "b" opens anew.
    const bool sameFile = path == musicFile_ && music.HasStream();
    // Set before the lookup, so a missing file is still the name the later messages report.
    musicFile_ = path;
    std::string diskPath;
    const bool found = qw::FindPath(path, diskPath);
    qw::RecordOpen(path, found);
    if (!found) {
        music.Close();
        qw::DebugPrintf("Audio: cannot find the music file \"%s\"\n", path.c_str());
        return qwAudioResult::E_FAIL;
    }
    music.SetVolume(volume);
    std::string error;
    // The player knows the file by its disk name; a resume needs the same name again.
    if (!music.Play(diskPath, rebuild || !sameFile, error)) {
        qw::DebugPrintf("Audio: cannot play the music file \"%s\": %s\n", path.c_str(), error.c_str());
        return qwAudioResult::E_FAIL;
    }
    return qwAudioResult::S_OK;
}

void qwAudioDevice::StopMusic()
{
    if (device_)
        device_->GetMusic().Stop();
}

bool qwAudioDevice::HasMusicPlayer() const
{
    return device_ != nullptr;
}

void qwAudioDevice::SetMusicVolume(int volume)
{
    if (device_)
        device_->GetMusic().SetVolume(volume);
}

bool qwAudioDevice::SetEffectsVolume(int volume)
{
    if (!initialized_ || !enabled_)
        return false;
    device_->SetMasterGain(audio::VolumeToGain(volume));
    return true;
}

bool qwAudioDevice::SetListenerPosition(const qwVector3& position, bool deferred)
{
    if (!initialized_ || !enabled_)
        return false;
    device_->SetListenerPosition(position, deferred);
    return true;
}

bool qwAudioDevice::SetListenerOrientation(const qwVector3& front, const qwVector3& top, bool deferred)
{
    if (!initialized_ || !enabled_)
        return false;
    device_->SetListenerOrientation(front, top, deferred);
    return true;
}

void qwAudioDevice::OnMusicMessage(std::uint32_t, std::int32_t)
{
    if (!initialized_ || !device_)
        return;
    audio::Music& music = device_->GetMusic();
    const std::string error = music.TakeError();
    if (!error.empty())
        qw::DebugPrintf("Audio: the music file \"%s\" went bad part-way: %s\n", musicFile_.c_str(), error.c_str());
    bool finished = false;
    int code = 0;
    // The loop stops at the first completion or abort; for codes 3, 1, 4 it stops at 1, and 4
    // stays queued for the next message.
    while (!finished && music.PopEvent(code))
        finished = code == EC_COMPLETE || code == EC_USERABORT;
    // A copy: the function usually starts the next track, which sets a new one.
    if (std::function<void()> endOfTrack = endOfTrack_; finished && endOfTrack)
        endOfTrack();
}
