/*
 * Streams one music track through a single AL source. Play either resumes the open stream or calls
 * Close and then Open. Open resets the per-stream state, creates the source and four buffers,
 * queues up to four chunks and starts the feeder thread. Feed runs every 40 ms or when woken: it
 * refills buffers the source has finished with, restarts a source whose queue ran dry, and at end
 * of file queues kComplete, calls the notifier and exits. Every member that touches shared state
 * holds mutex_, so calls from the game thread and the feeder run one at a time.
 */
#include "platform/audio/Device.h"

#include "platform/audio/OpenAl.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace audio {

namespace {

// Each queued buffer holds a quarter of a second, so about a second is decoded ahead.
constexpr int kChunksPerSecond = 4;
// A quarter-second chunk at 44100 Hz is 11025 frames, so the feeder checks about six times while
// each buffer plays.
constexpr auto kFeedInterval = std::chrono::milliseconds(40);

} // namespace

Music::~Music()
{
    // The feeder must be joined before the members go away, because destroying a std::thread that
    // can still be joined calls std::terminate.
    Close();
}

bool Music::Play(const std::string& path, bool rebuild, std::string& error)
{
    if (!device_.IsOpen()) {
        error = "no audio device";
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        // A track whose end the feeder reached (ended_) is reopened from the start instead of
        // resumed.
        if (!rebuild && path == path_ && decoder_.IsOpen() && !ended_) {
            paused_ = false;
            ALint state = AL_INITIAL;
            alGetSourcei(source_, AL_SOURCE_STATE, &state);
            // alSourcePlay on a source that is already playing would restart it, so it is only
            // called when the source is not playing.
            if (state != AL_PLAYING)
                alSourcePlay(source_);
            wake_.notify_all();
            return true;
        }
    }
    // Close runs outside the lock because it joins the feeder, which takes mutex_ itself.
    Close();
    return Open(path, error);
}

bool Music::Open(const std::string& path, std::string& error)
{
    std::lock_guard lock(mutex_);
    // The count goes up before the file is tried.
    ++openCount_;
    path_ = path;
    events_.clear();
    error_.clear();
    quit_ = paused_ = ended_ = eof_ = false;
    playedFrames_ = 0;
    if (!decoder_.Open(path, error))
        return false;
    // Clears any earlier error so the check below sees only these two calls.
    alGetError();
    alGenSources(1, &source_);
    alGenBuffers(kBufferCount, buffers_);
    if (alGetError() != AL_NO_ERROR) {
        error = "the device has no voice for music";
        decoder_.Close();
        return false;
    }
    // Placed at the listener with no rolloff, the music is neither panned nor attenuated by the
    // listener's position.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(source_, AL_GAIN, gain_);
    // At 44100 Hz this gives 11025 frames; max keeps a rate below 4 Hz from giving zero.
    chunkFrames_ = static_cast<std::size_t>(std::max(1, decoder_.Rate() / kChunksPerSecond));
    scratch_.assign(chunkFrames_ * static_cast<std::size_t>(decoder_.Channels()), 0);
    int queued = 0;
    // A file of 20000 frames at 44100 Hz fills 11025 frames, then 8975 (which sets eof_), so two
    // buffers are queued.
    for (unsigned buffer : buffers_) {
        if (eof_ || FillBuffer(buffer) == 0)
            break;
        alSourceQueueBuffers(source_, 1, &buffer);
        ++queued;
    }
    if (queued == 0) {
        error = decoder_.Failed() ? decoder_.Error() : "the file holds no audio";
        decoder_.Close();
        return false;
    }
    alSourcePlay(source_);
    feeder_ = std::thread(&Music::Feed, this);
    return true;
}

std::size_t Music::FillBuffer(unsigned buffer)
{
    // A short read marks the end; a decoder failure is also kept in error_ for TakeError.
    const std::size_t frames = decoder_.Read(scratch_.data(), chunkFrames_);
    if (frames < chunkFrames_) {
        eof_ = true;
        if (decoder_.Failed())
            error_ = decoder_.Error();
    }
    // The frame count of each slot is added to playedFrames_ when Feed unqueues that buffer.
    const auto slot = std::find(std::begin(buffers_), std::end(buffers_), buffer) - std::begin(buffers_);
    if (slot < kBufferCount)
        bufferFrames_[slot] = frames;
    if (frames == 0)
        return 0;
    const int channels = decoder_.Channels();
    // CheckShape allows only 1 or 2 channels, so the format is one of these two.
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch_.data(),
                 static_cast<ALsizei>(frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t)),
                 decoder_.Rate());
    return frames;
}

void Music::Feed()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        // The lock is released while waiting; Play and StopFeeder notify to cut the wait short.
        wake_.wait_for(lock, kFeedInterval);
        if (quit_ || paused_)
            continue;
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            const auto slot = std::find(std::begin(buffers_), std::end(buffers_), buffer) - std::begin(buffers_);
            if (slot < kBufferCount)
                playedFrames_ += bufferFrames_[slot];
            // After eof_ no buffer is refilled, so the queue shrinks until the source stops.
            if (!eof_ && FillBuffer(buffer) > 0)
                alSourceQueueBuffers(source_, 1, &buffer);
        }
        ALint state = AL_INITIAL, queued = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        // paused_ was tested above, so a source that is not playing here has stopped on its own
        // and is not paused.
        if (state == AL_PLAYING)
            continue;
        if (queued > 0) {
            alSourcePlay(source_); // the queue ran dry between two refills
            continue;
        }
        if (eof_) {
            ended_ = true;
            events_.push_back(kComplete);
            // The notifier is copied and called after unlocking, so it can call back into Music
            // (PopEvent) without deadlock.
            std::function<void()> notify = notify_;
            lock.unlock();
            if (notify)
                notify();
            return;
        }
    }
}

void Music::Stop()
{
    std::lock_guard lock(mutex_);
    if (!source_ || paused_)
        return;
    paused_ = true;
    // paused_ also keeps Feed from refilling or restarting the source.
    alSourcePause(source_);
}

void Music::StopFeeder()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (feeder_.joinable())
        feeder_.join();
}

void Music::Close()
{
    StopFeeder();
    std::lock_guard lock(mutex_);
    if (source_) {
        alSourceStop(source_);
        // Queued buffers are detached first; OpenAL refuses to delete a buffer that is still
        // attached to a source.
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(kBufferCount, buffers_);
        source_ = 0;
        std::fill(std::begin(buffers_), std::end(buffers_), 0u);
    }
    // path_ stays set, but resuming also needs an open decoder, so after Close the next Play
    // reopens the file.
    decoder_.Close();
    // What the old stream reported goes with it.
    events_.clear();
    error_.clear();
    ended_ = false;
    paused_ = false;
}

bool Music::HasStream() const
{
    std::lock_guard lock(mutex_);
    return decoder_.IsOpen();
}

bool Music::IsPlaying() const
{
    std::lock_guard lock(mutex_);
    // ended_ turns this false at the end of the track even though the decoder is still open.
    return decoder_.IsOpen() && !paused_ && !ended_;
}

void Music::SetVolume(int volume)
{
    std::lock_guard lock(mutex_);
    // gain_ is kept even without a source so that the next Open applies it.
    gain_ = VolumeToGain(volume);
    if (source_)
        alSourcef(source_, AL_GAIN, gain_);
}

float Music::AlGain() const
{
    std::lock_guard lock(mutex_);
    ALfloat v = 0.0f;
    if (source_)
        alGetSourcef(source_, AL_GAIN, &v);
    return v;
}

std::uint64_t Music::PlayedFrames() const
{
    std::lock_guard lock(mutex_);
    ALint offset = 0;
    if (source_)
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    // With three unqueued buffers of 11025 frames and an offset of 500 in the current buffer, this
    // returns 33575.
    return playedFrames_ + static_cast<std::uint64_t>(std::max(0, offset));
}

bool Music::PopEvent(int& code)
{
    std::lock_guard lock(mutex_);
    if (events_.empty())
        return false;
    code = events_.front();
    events_.erase(events_.begin());
    return true;
}

void Music::PushEvent(int code)
{
    std::lock_guard lock(mutex_);
    events_.push_back(code);
}

void Music::SetEventNotifier(std::function<void()> notify)
{
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

std::string Music::TakeError()
{
    std::lock_guard lock(mutex_);
    // Reading and clearing under one lock means each error is returned once.
    return std::exchange(error_, std::string());
}

} // namespace audio
