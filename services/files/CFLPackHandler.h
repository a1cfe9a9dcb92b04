#pragma once
// The mounted CFL3 archives ("*.cfz") and their entries, owned by the file manager. A file the
// program opens is looked up here first, by its exact name (case and backslashes as stored).
// Archives are read, never written, and are not kept open: every read opens the file again.

#include "services/files/CFLResourceFilter.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The bytes of one archive for the length of one read (a mount or one member).
class CFLArchiveReader
{
public:
    virtual ~CFLArchiveReader() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads up to n bytes at the offset; returns how many it read (fewer at the end or on an error).
    virtual std::size_t ReadAt(std::uint64_t offset, void* dst, std::size_t n) = 0;
};

// Opens an archive's bytes for one read; null when it cannot.
using CFLArchiveOpener = std::function<std::unique_ptr<CFLArchiveReader>()>;

// The archive file on disk, opened anew by every call.
CFLArchiveOpener CFLFileOpener(std::string path);
// Bytes held in memory (fuzzing, tests).
CFLArchiveOpener CFLMemoryOpener(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

// The name hash stored with every entry: a quick first comparison before the names themselves.
std::uint32_t CFLNameHash(std::string_view name);

// No archive's directory holds more entries than this, nor takes more memory once mounted than
// kCFLMaxArchiveMemory (entries, their share of the name index, and their names). A larger one is
// refused whole: the game's own archives hold a few thousand entries.
inline constexpr std::size_t kCFLMaxEntries = 1000000;
inline constexpr std::size_t kCFLMaxArchiveMemory = std::size_t(128) << 20;

struct CFLArchive
{
    std::string path;
    std::uint64_t base = 0; // position of "CFL3" in the file; every offset counts from here
    CFLArchiveOpener open;
    std::unique_ptr<char[]> names; // the names of its entries, back to back
};

struct CFLEntry
{
    std::string_view name; // in the names of the archive that brought it first
    std::uint32_t hash = 0;
    std::uint32_t unpackedSize = 0;
    std::uint32_t offset = 0;
    std::uint32_t methodId = 0;
    const CFLArchive* archive = nullptr; // owned by the pack handler
};

class CFLPackHandler
{
public:
    CFLPackHandler() = default;
    virtual ~CFLPackHandler() = default;
    CFLPackHandler(const CFLPackHandler&) = delete;
    CFLPackHandler& operator=(const CFLPackHandler&) = delete;

    // Mounts the archive file at path and answers true: a file that is not a whole, readable archive
    // changes nothing but its diagnostic line, and the caller goes on with the next.
    virtual bool mount(const std::string& path);
    // The decoded member of exactly this name; false (and empty data) when there is no such
    // entry or it cannot be read. The data holds the entry's unpacked size, or fewer bytes when
    // fewer were decoded.
    virtual bool open(std::string_view name, CFLBuffer& data);
    // Names of the entries lying directly in the folder with the extension (".*": any), newest
    // entry first.
    virtual std::vector<std::string> list(std::string_view folder, std::string_view extension) const;

    // Mounts through any reader; path names the archive in the log. False when the archive was
    // refused (with one diagnostic line); memoryLimit caps what its directory may hold in memory.
    bool Mount(std::string path, CFLArchiveOpener opener, std::size_t memoryLimit = kCFLMaxArchiveMemory);
    const CFLEntry* FindEntry(std::string_view name) const;
    std::size_t GetEntryCount() const { return entries_.size(); }

private:
    // One slot of the name index: the name's hash and its entry. Open addressing keeps a look-up
    // to the slot, the entry and the name's bytes, whatever the number of entries.
    static constexpr std::uint32_t kFreeSlot = UINT32_MAX;
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t index = kFreeSlot; // into entries_
    };
    // What one entry costs once mounted besides its name: the entry and its share of the name index
    // (which is more than a quarter full once it has grown).
    static constexpr std::size_t kEntryMemory = sizeof(CFLEntry) + 4 * sizeof(Slot);
    // The slot holding the name, or the free slot where it would go.
    std::size_t FindSlot(std::string_view name, std::uint32_t hash) const;
    // Makes room in the index for this many entries in all.
    void ReserveIndex(std::size_t entries);
    // Adds the entry at the head of the list, or lets it take over the entry of the same name.
    void Merge(const CFLEntry& e);

    std::vector<std::unique_ptr<CFLArchive>> archives_;
    // In order of first appearance; the entry list proper (newest first) runs from the back. A
    // deque keeps every name in place for the index.
    std::deque<CFLEntry> entries_;
    std::vector<Slot> slots_; // a power of two in size, at most half full
};
