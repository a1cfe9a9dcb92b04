/*
 * Encodes mono float samples with libsndfile into memory, then saves the bytes in one write.
 * WriteSound clamps the samples, opens a virtual-I/O handle whose callbacks are MemoryFile's
 * static functions working on a single MemoryFile, writes every frame, and closes the handle so
 * the encoder finishes the file. It then creates the parent folder and hands the buffer to
 * qw::WriteFileSafely; any failure prints a message to stderr and returns false.
 */
#include "tools/content/SoundWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "services/base/SafeFile.h"
#include "tools/content/ContentFiles.h"

namespace content {

namespace {

// libsndfile writes into this buffer through its virtual I/O, so the finished file can go to disk
// through the safe file replacement in one piece.
struct MemoryFile
{
    std::vector<std::uint8_t> bytes;
    // position is the read and write cursor; after a seek it may lie past the end of bytes.
    sf_count_t position = 0;

    static sf_count_t Length(void* self)
    {
        return static_cast<sf_count_t>(static_cast<MemoryFile*>(self)->bytes.size());
    }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self)
    {
        auto* f = static_cast<MemoryFile*>(self);
        // SEEK_SET counts from 0, SEEK_CUR from the cursor and SEEK_END from the size; a target
        // before 0 is refused with -1.
        const sf_count_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? Length(self) : 0;
        if (base + offset < 0)
            return -1;
        f->position = base + offset;
        return f->position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* self)
    {
        auto* f = static_cast<MemoryFile*>(self);
        // Reading at or past the end returns 0 bytes; a 10-byte request with 4 left copies 4.
        const sf_count_t available = std::max<sf_count_t>(0, Length(self) - f->position);
        const sf_count_t n = std::min(count, available);
        if (n > 0)
            std::memcpy(out, f->bytes.data() + f->position, static_cast<std::size_t>(n));
        f->position += n;
        return n;
    }
    static sf_count_t Write(const void* in, sf_count_t count, void* self)
    {
        auto* f = static_cast<MemoryFile*>(self);
        if (count <= 0)
            return 0;
        // Writing past the end grows the buffer; a gap left by seeking beyond it is zero-filled by
        // the resize.
        const auto end = static_cast<std::size_t>(f->position + count);
        if (end > f->bytes.size())
            f->bytes.resize(end);
        std::memcpy(f->bytes.data() + f->position, in, static_cast<std::size_t>(count));
        f->position += count;
        return count;
    }
    static sf_count_t Tell(void* self) { return static_cast<MemoryFile*>(self)->position; }
};

} // namespace

bool WriteSound(const std::string& path, SoundFormat format, const std::vector<float>& samples, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format == SoundFormat::Wav16 ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SF_VIRTUAL_IO io{&MemoryFile::Length, &MemoryFile::Seek, &MemoryFile::Read, &MemoryFile::Write, &MemoryFile::Tell};
    MemoryFile memory;
    std::vector<float> clipped(samples.size());
    // Values outside -1..1 are clamped: 1.5 is written as 1.
    std::transform(samples.begin(), samples.end(), clipped.begin(), [](float s) { return std::clamp(s, -1.0f, 1.0f); });
    bool ok = false;
    if (SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory)) {
        // No PEAK chunk: the file depends on the samples alone, so two runs write the same bytes.
        sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
        // With one channel the frame count equals the sample count.
        const auto frames = static_cast<sf_count_t>(clipped.size());
        ok = sf_writef_float(file, clipped.data(), frames) == frames;
        // Closing runs even after a short write and must succeed too; only after it is the buffer
        // complete.
        ok = sf_close(file) == 0 && ok;
    }
    if (!ok || !MakeParentFolder(path) ||
        !qw::WriteFileSafely(
            path, std::string_view(reinterpret_cast<const char*>(memory.bytes.data()), memory.bytes.size()))) {
        std::fprintf(stderr, "cannot write the sound %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace content
