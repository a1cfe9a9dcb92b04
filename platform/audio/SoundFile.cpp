/*
 * Decodes WAV sound effects whole into 16-bit PCM, from memory through libsndfile's virtual I/O or
 * from a file path, and decodes music a chunk at a time through StreamDecoder. Both whole-file
 * paths check the RIFF/RIFX WAVE header themselves before libsndfile parses the file. DecodeOpened
 * then checks the type, the shape and the size cap, and reads the frames in chunks. StreamDecoder
 * takes any file libsndfile opens with 1 or 2 channels and a rate up to 192000, and turns a read
 * error or a shortfall against the declared frame count into a sticky failure with a message.
 */
#include "platform/audio/SoundFile.h"

#include "services/base/ByteReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace audio {

namespace {

// This limit on the sample rate applies to whole-file and streamed decoding alike.
constexpr int kMaxRate = 192000;
constexpr std::size_t kChunkFrames = 4096;

// Bytes 0 to 3 hold the RIFF or RIFX tag and bytes 8 to 11 the form type; input shorter than 12
// bytes is rejected.
bool HasWaveMagic(const std::uint8_t* head, std::size_t size)
{
    return size >= 12 && (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RIFX", 4) == 0) &&
           std::memcmp(head + 8, "WAVE", 4) == 0;
}

bool IsWaveType(int format)
{
    const int type = format & SF_FORMAT_TYPEMASK;
    return type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX;
}

// libsndfile's virtual I/O over a byte span, every access bounded by the one bounded reader.
sf_count_t VioLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<qw::ByteReader*>(user)->Size());
}

sf_count_t VioSeek(sf_count_t offset, int whence, void* user)
{
    auto* reader = static_cast<qw::ByteReader*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<sf_count_t>(reader->Tell());
    else if (whence == SEEK_END)
        base = static_cast<sf_count_t>(reader->Size());
    else if (whence != SEEK_SET)
        return -1;
    // Rejects a sum that would overflow, a negative target and any target past the end; seeking
    // exactly to the end is allowed. With a size of 100, SEEK_END and an offset of -10 lands on
    // 90.
    if ((offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset) || base + offset < 0 ||
        static_cast<std::uint64_t>(base + offset) > reader->Size())
        return -1;
    reader->Seek(static_cast<std::size_t>(base + offset));
    return static_cast<sf_count_t>(reader->Tell());
}

sf_count_t VioRead(void* ptr, sf_count_t count, void* user)
{
    auto* reader = static_cast<qw::ByteReader*>(user);
    if (count <= 0)
        return 0;
    // A request past the end returns only what remains, and 0 at the end.
    const std::size_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), reader->Remaining());
    if (!reader->Read(ptr, n))
        return 0;
    return static_cast<sf_count_t>(n);
}

// The reader is read-only, so a write reports that nothing was written.
sf_count_t VioWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t VioTell(void* user)
{
    return static_cast<sf_count_t>(static_cast<qw::ByteReader*>(user)->Tell());
}

bool CheckShape(const SF_INFO& info, std::string& error)
{
    if (info.channels < 1 || info.channels > 2) {
        error = "unsupported channel count " + std::to_string(info.channels);
        return false;
    }
    if (info.samplerate <= 0 || info.samplerate > kMaxRate) {
        error = "unsupported sample rate " + std::to_string(info.samplerate);
        return false;
    }
    return true;
}

// Reads every frame of an opened WAV file, within the decoded-size cap.
bool DecodeOpened(SNDFILE* file, const SF_INFO& info, Pcm& out, std::string& error)
{
    if (!IsWaveType(info.format)) {
        error = "not a WAV file";
        return false;
    }
    if (!CheckShape(info, error))
        return false;
    // A stereo frame is 4 bytes, so a stereo file may hold at most kMaxDecodedBytes / 4 frames.
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(info.channels) * sizeof(std::int16_t);
    if (info.frames <= 0) {
        error = "no sample frames";
        return false;
    }
    if (static_cast<std::uint64_t>(info.frames) > kMaxDecodedBytes / frameBytes) {
        error = "decoded data larger than " + std::to_string(kMaxDecodedBytes / (1024 * 1024)) + " MiB";
        return false;
    }
    // Clipping makes float data that is out of range saturate instead of wrapping when it is
    // converted to shorts.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const std::size_t declared = static_cast<std::size_t>(info.frames);
    out.channels = info.channels;
    out.rate = info.samplerate;
    out.samples.assign(declared * static_cast<std::size_t>(info.channels), 0);
    std::size_t done = 0;
    // A short or failed read ends the loop and is reported as truncated, and the partial samples
    // are dropped.
    while (done < declared) {
        const std::size_t want = std::min(kChunkFrames, declared - done);
        const sf_count_t got = sf_readf_short(file, out.samples.data() + done * static_cast<std::size_t>(info.channels),
                                              static_cast<sf_count_t>(want));
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    if (done < declared) {
        error = "truncated sample data (" + std::to_string(done) + " of " + std::to_string(declared) + " frames)";
        out.samples.clear();
        return false;
    }
    return true;
}

bool DecodeAndClose(SNDFILE* file, const SF_INFO& info, Pcm& out, std::string& error)
{
    if (!file) {
        error = sf_strerror(nullptr);
        return false;
    }
    const bool ok = DecodeOpened(file, info, out, error);
    // The file is closed on both the success path and the failure path.
    sf_close(file);
    return ok;
}

} // namespace

bool DecodeWav(std::span<const std::uint8_t> bytes, Pcm& out, std::string& error)
{
    // Resetting first means that every failure leaves an empty Pcm.
    out = Pcm{};
    if (!HasWaveMagic(bytes.data(), bytes.size())) {
        error = "not a RIFF WAVE file";
        return false;
    }
    // The reader lives on the stack; DecodeAndClose closes the SNDFILE before this returns, so
    // libsndfile never uses the reader after it is gone.
    qw::ByteReader reader(bytes);
    SF_VIRTUAL_IO vio{VioLength, VioSeek, VioRead, VioWrite, VioTell};
    SF_INFO info{};
    return DecodeAndClose(sf_open_virtual(&vio, SFM_READ, &info, &reader), info, out, error);
}

namespace {

// A FIFO blocks whoever opens it and a device never ends: sounds come from regular files only.
bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool DecodeWavFile(const std::string& path, Pcm& out, std::string& error)
{
    out = Pcm{};
    if (!IsRegularFile(path)) {
        error = "not a regular file";
        return false;
    }
    std::uint8_t head[12] = {};
    std::size_t got = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    } else {
        error = "cannot open the file";
        return false;
    }
    if (!HasWaveMagic(head, got)) {
        error = "not a RIFF WAVE file";
        return false;
    }
    SF_INFO info{};
    // The file is opened twice: once above for the header and once here by libsndfile.
    return DecodeAndClose(sf_open(path.c_str(), SFM_READ, &info), info, out, error);
}

std::vector<std::int16_t> MixToMono(const Pcm& pcm)
{
    if (pcm.channels != 2)
        return pcm.samples;
    std::vector<std::int16_t> mono(pcm.Frames());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<std::int16_t>((static_cast<int>(pcm.samples[2 * i]) + pcm.samples[2 * i + 1]) / 2);
    return mono;
}

struct StreamDecoder::Impl
{
    SNDFILE* file = nullptr;
};

StreamDecoder::StreamDecoder() : impl_(std::make_unique<Impl>()) {}

StreamDecoder::~StreamDecoder()
{
    Close();
}

bool StreamDecoder::Open(const std::string& path, std::string& error)
{
    // Any stream that is already open is closed before the new path is tried.
    Close();
    if (!IsRegularFile(path)) {
        error = "not a regular file";
        return false;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (!CheckShape(info, error)) {
        sf_close(file);
        return false;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    impl_->file = file;
    channels_ = info.channels;
    rate_ = info.samplerate;
    // A count of zero or less, or SF_COUNT_MAX, is treated as unknown (0), so the early-end check
    // below never fires.
    declared_ = info.frames > 0 && info.frames != SF_COUNT_MAX ? static_cast<std::uint64_t>(info.frames) : 0;
    read_ = 0;
    failed_ = false;
    error_.clear();
    return true;
}

void StreamDecoder::Close()
{
    if (impl_->file)
        sf_close(impl_->file);
    impl_->file = nullptr;
    // failed_ and error_ stay set after Close; only the next successful Open clears them.
    channels_ = 0;
    rate_ = 0;
}

bool StreamDecoder::IsOpen() const
{
    return impl_->file != nullptr;
}

std::size_t StreamDecoder::Read(std::int16_t* out, std::size_t frames)
{
    // After a failure every further Read returns 0.
    if (!impl_->file || failed_)
        return 0;
    const sf_count_t got = sf_readf_short(impl_->file, out, static_cast<sf_count_t>(frames));
    const std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
    read_ += n;
    // A short read without a libsndfile error is a normal end unless fewer frames than declared
    // were read: with 1000 declared and 800 read, it fails with "800 of 1000".
    if (n < frames) {
        if (sf_error(impl_->file) != SF_ERR_NO_ERROR) {
            failed_ = true;
            error_ = sf_strerror(impl_->file);
        } else if (read_ < declared_) {
            // Decoders skip bad data until they give up, so damage shows as an early end.
            failed_ = true;
            error_ = "the data ends early (" + std::to_string(read_) + " of " + std::to_string(declared_) + " frames)";
        }
    }
    return n;
}

} // namespace audio
