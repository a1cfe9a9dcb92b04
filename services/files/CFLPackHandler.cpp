/*
 * Mounts CFL3 archives, merging each directory into one name index in which a later archive
 * replaces earlier archives' entries, and reads members back on demand. Archives are reached
 * through openers, functions that make a fresh reader over a file or a shared byte vector, so no
 * file stays open between calls. Mount opens once to decode the directory and closes before
 * merging; each open() reopens the archive, reads the member's stored block and decodes it with
 * CFLDecodeChain. Entries sit in entries_ in first-seen order, and slots_ is an open-addressing
 * table of (hash, index) over them, which ReserveIndex keeps at most half full.
 */
#include "services/files/CFLPackHandler.h"

#include "services/base/ByteReader.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

class FileReader : public CFLArchiveReader
{
public:
    explicit FileReader(qw::ReadOnlyFile file) : file_(std::move(file)) {}
    std::uint64_t Size() const override { return file_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, void* dst, std::size_t n) override
    {
        // All or nothing: either n or 0.
        return file_.ReadAt(offset, dst, n) ? n : 0;
    }

private:
    qw::ReadOnlyFile file_;
};

class MemoryReader : public CFLArchiveReader
{
public:
    // The vector is shared, so every reader the opener makes reads the same bytes.
    explicit MemoryReader(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_->size(); }
    std::size_t ReadAt(std::uint64_t offset, void* dst, std::size_t n) override
    {
        if (offset >= bytes_->size())
            return 0;
        // A read that runs past the end returns fewer than n bytes, which ReadExact treats as
        // failure.
        n = std::min<std::size_t>(n, bytes_->size() - offset);
        std::memcpy(dst, bytes_->data() + offset, n);
        return n;
    }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

constexpr char kHeaderTag[4] = {'C', 'F', 'L', '3'};
constexpr char kTrailerTag[4] = {'3', 'C', 'F', 'L'};
constexpr std::uint64_t kHeaderSize = 12;   // tag, directory offset, directory size
constexpr std::uint64_t kTrailerSize = 8;   // distance, tag
constexpr std::size_t kEntryFixedSize = 14; // unpacked size, offset, method id, name length

bool ReadExact(CFLArchiveReader& file, std::uint64_t offset, void* dst, std::size_t n)
{
    // Any short count is a failure.
    return file.ReadAt(offset, dst, n) == n;
}

bool ReadU32(CFLArchiveReader& file, std::uint64_t offset, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (!ReadExact(file, offset, bytes, 4))
        return false;
    qw::ByteReader(bytes, 4).ReadLE(value);
    return true;
}

// A stored block (length, bytes) at pos. The length is checked against the bytes the file holds
// before anything is allocated.
bool ReadBlock(CFLArchiveReader& file, std::uint64_t pos, CFLBuffer& block, const char*& why)
{
    const std::uint64_t size = file.Size();
    std::uint32_t length = 0;
    // pos > size is tested first so that size - pos cannot wrap. For example, with size 100 and
    // pos 96, 4 bytes are left.
    if (pos > size || size - pos < 4 || !ReadU32(file, pos, length)) {
        why = "block offset past the end of the file";
        return false;
    }
    // In that example, 100 - 96 - 4 is 0, so only a zero length passes.
    if (length > size - pos - 4) {
        why = "block length larger than the bytes left in the file";
        return false;
    }
    if (!block.Allocate(length)) {
        why = "out of memory for the block";
        return false;
    }
    if (!ReadExact(file, pos + 4, block.data.get(), length)) {
        why = "short read of the block";
        // The buffer is emptied so that the caller never keeps a half-read block.
        block.Clear();
        return false;
    }
    return true;
}

} // namespace

CFLArchiveOpener CFLFileOpener(std::string path)
{
    // The path is captured by value, so the opener can be called again later from open().
    return [path = std::move(path)]() -> std::unique_ptr<CFLArchiveReader> {
        // Opened without blocking and only when regular: a FIFO named like an archive must not
        // stop the start-up.
        qw::ReadOnlyFile file;
        if (file.Open(path, std::numeric_limits<std::size_t>::max()) != qw::ReadStatus::Ok)
            return nullptr;
        return std::make_unique<FileReader>(std::move(file));
    };
}

CFLArchiveOpener CFLMemoryOpener(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
{
    return [bytes = std::move(bytes)]() -> std::unique_ptr<CFLArchiveReader> {
        return std::make_unique<MemoryReader>(bytes);
    };
}

std::uint32_t CFLNameHash(std::string_view name)
{
    std::uint32_t h = 0;
    for (unsigned char c : name)
        h = c ^ ((h << 21) + static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> 11));
    return h;
}

bool CFLPackHandler::mount(const std::string& path)
{
    // A refused archive has said why in its line; the caller's loop over archives goes on.
    Mount(path, CFLFileOpener(path));
    return true;
}

namespace {

// Where the archive's header starts: at the front, or where the trailer of an archive appended to
// another file points. Null, or why not.
const char* FindHeader(CFLArchiveReader& file, std::uint64_t size, std::uint64_t& base)
{
    char tag[4];
    // An archive at the front of the file needs no trailer.
    if (!ReadExact(file, 0, tag, 4))
        return "short read of the header";
    base = 0;
    if (std::memcmp(tag, kHeaderTag, 4) == 0)
        return nullptr;
    // An archive appended to another file ends with its distance back to the header.
    std::uint8_t trailer[kTrailerSize];
    // At least 20 bytes are needed so that the header and the trailer do not overlap. The
    // trailer's first 4 bytes hold the distance and its last 4 the tag.
    if (size < kHeaderSize + kTrailerSize || !ReadExact(file, size - kTrailerSize, trailer, kTrailerSize) ||
        std::memcmp(trailer + 4, kTrailerTag, 4) != 0)
        return "not a CFL3 archive";
    std::uint32_t distance = 0;
    qw::ByteReader(trailer, 4).ReadLE(distance);
    if (distance < kHeaderSize + kTrailerSize || distance > size)
        return "bad trailer distance";
    // For example, a 300-byte archive appended to a 700-byte file makes a 1000-byte file with
    // distance 300, so base is 700. The range check keeps base inside the file.
    base = size - distance;
    if (!ReadExact(file, base, tag, 4) || std::memcmp(tag, kHeaderTag, 4) != 0)
        return "no CFL3 header where the trailer points";
    return nullptr;
}

// The archive's decoded directory and the size of it the header declares. Empty, or why not.
std::string ReadDirectory(CFLArchiveReader& file, std::uint64_t& base, std::uint32_t& dirSize, CFLBuffer& directory)
{
    const std::uint64_t size = file.Size();
    if (size < kHeaderSize)
        return "file too short";
    if (const char* why = FindHeader(file, size, base))
        return why;
    std::uint32_t dirOffset = 0, dirMethod = 0;
    // The header at base holds the tag, then the directory offset and the directory size, both
    // relative to base.
    if (!ReadU32(file, base + 4, dirOffset) || !ReadU32(file, base + 8, dirSize))
        return "short read of the header";
    const std::uint64_t dirPos = base + dirOffset;
    // 8 bytes are needed: the method id, then the block length that ReadBlock reads next.
    if (dirPos > size || size - dirPos < 8 || !ReadU32(file, dirPos, dirMethod))
        return "directory offset past the end of the file";
    CFLBuffer block;
    const char* blockWhy = "";
    if (!ReadBlock(file, dirPos + 4, block, blockWhy))
        return blockWhy;
    std::string why;
    if (!CFLDecodeChain(block.Bytes(), dirMethod, directory, &why))
        return "directory: " + why;
    // The walk reads only the first dirSize decoded bytes, so a declared size larger than the
    // decoded size is refused.
    if (dirSize > directory.size)
        return "directory size larger than the decoded directory";
    return {};
}

} // namespace

bool CFLPackHandler::Mount(std::string path, CFLArchiveOpener opener, std::size_t memoryLimit)
{
    auto reject = [&](const char* why) {
        qw::DebugPrintf("CFL3 archive \"%s\" not mounted: %s\n", path.c_str(), why);
        return false;
    };

    // The opener is called once here. The reader is reset below, before any merging.
    std::unique_ptr<CFLArchiveReader> file = opener();
    if (!file)
        return reject("cannot open the file");
    std::uint64_t base = 0;
    std::uint32_t dirSize = 0;
    CFLBuffer directory;
    if (const std::string why = ReadDirectory(*file, base, dirSize, directory); !why.empty())
        return reject(why.c_str());
    file.reset();

    // Two walks over the directory: the first only checks it and counts what it would hold, so a
    // damaged or oversized directory mounts nothing at all, and nothing is held twice while a
    // large one merges.
    std::size_t count = 0, nameBytes = 0;
    char* names = nullptr;
    auto walk = [&](const CFLArchive* archive) -> const char* {
        qw::ByteReader in(directory.Bytes());
        CFLEntry e;
        e.archive = archive;
        // Each entry is an unpacked size, an offset, a method id (each u32), a u16 name length and
        // then the name bytes.
        while (in.Tell() < dirSize) {
            if (!in.HasBytes(kEntryFixedSize))
                return "directory entry runs past the decoded directory";
            e.unpackedSize = in.U32();
            e.offset = in.U32();
            e.methodId = in.U32();
            const std::uint16_t nameLength = in.U16();
            const std::span<const std::uint8_t> name = in.Take(nameLength);
            // Checked after Take, so a name cut off by the end of the decoded bytes is refused.
            if (in.Failed())
                return "entry name runs past the decoded directory";
            // The first pass, with a null archive, only counts entries and name bytes.
            if (!archive) {
                if (++count > kCFLMaxEntries)
                    return "more than 1000000 entries";
                nameBytes += nameLength;
                continue;
            }
            // Skipped for empty names, whose data pointer may be null.
            if (nameLength != 0)
                std::memcpy(names, name.data(), nameLength);
            // The view points into the archive's own name buffer, which lives as long as the
            // archive stays in archives_.
            e.name = std::string_view(names, nameLength);
            names += nameLength;
            e.hash = CFLNameHash(e.name);
            Merge(e);
        }
        return nullptr;
    };
    if (const char* damage = walk(nullptr))
        return reject(damage);
    if (count * kEntryMemory + nameBytes > memoryLimit)
        return reject("its entries would take more memory than an archive may hold");
    auto archive = std::make_unique<CFLArchive>(CFLArchive{std::move(path), base, std::move(opener), nullptr});
    // At least one byte is allocated so that null can only mean failure: nothrow new returns null
    // instead of throwing.
    archive->names.reset(new (std::nothrow) char[std::max<std::size_t>(nameBytes, 1)]);
    if (!archive->names)
        return reject("out of memory for the entry names");
    names = archive->names.get();
    // Pushed before the second walk, so that archives_.back() is the pointer the merged entries
    // keep.
    archives_.push_back(std::move(archive));
    // Reserves before merging, so FindSlot never probes a table that is more than half full.
    // Duplicate names only make the reserve larger than needed.
    ReserveIndex(entries_.size() + count);
    // The result is ignored, because the first pass already walked the same bytes successfully.
    walk(archives_.back().get());
    return true;
}

void CFLPackHandler::Merge(const CFLEntry& e)
{
    // FindSlot returns the slot holding this name, or the first free slot in its probe run.
    Slot& slot = slots_[FindSlot(e.name, e.hash)];
    if (slot.index != kFreeSlot) {
        // The later archive wins in place: the entry keeps its position in the list.
        CFLEntry& old = entries_[slot.index];
        old.unpackedSize = e.unpackedSize;
        old.offset = e.offset;
        old.methodId = e.methodId;
        old.archive = e.archive;
        return;
    }
    // The new entry's index is its position in entries_.
    slot = Slot{e.hash, static_cast<std::uint32_t>(entries_.size())};
    entries_.push_back(e);
}

static std::size_t SlotOf(std::uint32_t hash, std::size_t mask)
{
    // The name hash's low bits come mostly from the last characters: scramble before masking.
    return static_cast<std::size_t>((std::uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

std::size_t CFLPackHandler::FindSlot(std::string_view name, std::uint32_t hash) const
{
    // slots_ always has a power-of-two size (64, doubled), so the mask wraps the probe. The loop
    // ends because at least half the slots are free.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = SlotOf(hash, mask);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        // The hash is compared first, before the string comparison.
        if (slot.index == kFreeSlot || (slot.hash == hash && entries_[slot.index].name == name))
            return i;
    }
}

void CFLPackHandler::ReserveIndex(std::size_t entries)
{
    // For example, 100 entries in an empty table grow 64 to 128 to 256, because 200 exceeds 128.
    // The table never shrinks.
    std::size_t size = std::max<std::size_t>(64, slots_.size());
    while (entries * 2 > size)
        size *= 2;
    if (size == slots_.size())
        return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    // Every slot is placed again, because positions depend on the mask.
    for (const Slot& slot : old)
        if (slot.index != kFreeSlot)
            slots_[FindSlot(entries_[slot.index].name, slot.hash)] = slot;
}

const CFLEntry* CFLPackHandler::FindEntry(std::string_view name) const
{
    // Before any mount the table is empty, and the mask would wrap.
    if (slots_.empty())
        return nullptr;
    const Slot& slot = slots_[FindSlot(name, CFLNameHash(name))];
    return slot.index != kFreeSlot ? &entries_[slot.index] : nullptr;
}

bool CFLPackHandler::open(std::string_view name, CFLBuffer& data)
{
    // Cleared first, so a failure leaves data empty.
    data.Clear();
    const CFLEntry* entry = FindEntry(name);
    if (!entry)
        return false;
    const CFLArchive& archive = *entry->archive;
    auto reject = [&](const char* why) {
        qw::DebugPrintf("CFL3 archive \"%s\": member \"%.*s\" unreadable: %s\n", archive.path.c_str(),
                        static_cast<int>(entry->name.size()), entry->name.data(), why);
        data.Clear();
        return false;
    };

    CFLBuffer block;
    {
        // The reader is destroyed at the end of this block, so the file is closed before decoding.
        std::unique_ptr<CFLArchiveReader> file = archive.open();
        if (!file)
            return reject("cannot open the archive");
        const char* why = "";
        // The entry's offset is relative to the archive's base.
        if (!ReadBlock(*file, archive.base + entry->offset, block, why))
            return reject(why);
    }
    std::string why;
    if (!CFLDecodeChain(block.Bytes(), entry->methodId, data, &why))
        return reject(why.c_str());
    block.Clear();
    if (data.size != entry->unpackedSize) {
        // Never hand out more bytes than were decoded.
        qw::DebugPrintf("CFL3 archive \"%s\": member \"%.*s\" decoded to %zu bytes, the directory says %u\n",
                        archive.path.c_str(), static_cast<int>(entry->name.size()), entry->name.data(), data.size,
                        entry->unpackedSize);
        // For example, 120 decoded bytes against a directory size of 100 are cut to 100, while 80
        // decoded bytes stay 80.
        data.size = std::min<std::size_t>(data.size, entry->unpackedSize);
    }
    return true;
}

std::vector<std::string> CFLPackHandler::list(std::string_view folder, std::string_view extension) const
{
    std::vector<std::string> names;
    // Walked in reverse, so entries first seen in later archives come first.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const std::string_view name = it->name;
        if (!folder.empty()) {
            // The folder may match anywhere in the name, but no backslash may follow it. For
            // example, folder "maps\\" takes "data\\maps\\a.x" but not "data\\maps\\sub\\a.x".
            const std::size_t at = name.find(folder);
            if (at == std::string_view::npos || name.find('\\', at + folder.size()) != std::string_view::npos)
                continue;
        }
        // ".*" takes every name. Otherwise the text from the last '.' onward must equal the
        // extension exactly, and names without a dot are skipped.
        if (extension != ".*") {
            const std::size_t dot = name.rfind('.');
            if (dot == std::string_view::npos || name.substr(dot) != extension)
                continue;
        }
        names.emplace_back(name);
    }
    return names;
}
