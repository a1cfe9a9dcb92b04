#pragma once
// Resource filters decode the stored blocks of CFL3 archives. Each filter has a small id; an
// entry's method id names up to three of them (a pre-filter, the main filter, a post-filter).
// The filters live in one registry, built on first use so that they exist before any manager
// opens a file, whatever order the program's objects are built in.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// Bytes of a stored or decoded block. Not value-initialised: members run to tens of MiB and are
// overwritten at once. Large members come in runs (a level's textures and models), so a large
// buffer that is let go is kept for the next read of a similar size, whose pages are then already
// in place.
struct CFLBuffer
{
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0; // bytes behind data; size never exceeds it

    CFLBuffer() = default;
    CFLBuffer(CFLBuffer&& other) noexcept;
    CFLBuffer& operator=(CFLBuffer&& other) noexcept;
    ~CFLBuffer() { Clear(); }

    std::span<const std::uint8_t> Bytes() const { return {data.get(), size}; }
    // Replaces the bytes with n uninitialised ones; false (and empty) when the memory cannot be had.
    bool Allocate(std::size_t n);
    void Clear();
};

// No member or directory decodes to more than this; larger claims are treated as damage.
inline constexpr std::size_t kCFLMaxDecodedSize = std::size_t(256) << 20;

class CFLResourceFilter
{
public:
    CFLResourceFilter(std::int32_t id, std::string name, std::string description);
    virtual ~CFLResourceFilter() = default;
    CFLResourceFilter(const CFLResourceFilter&) = delete;
    CFLResourceFilter& operator=(const CFLResourceFilter&) = delete;

    // Nothing in the program packs archives; the encoders exist for completeness and tests.
    virtual bool Encode(std::span<const std::uint8_t> input, CFLBuffer& output) = 0;
    // Allocates the output; on failure the output is empty.
    virtual bool Decode(std::span<const std::uint8_t> input, CFLBuffer& output) = 0;
    // A third operation that no filter gives any work; filters written against the whole
    // interface keep their place in it.
    virtual void Idle() {}

    std::int32_t GetId() const { return id_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetDescription() const { return description_; }
    bool IsEnabled() const { return enabled_ != 0; }

    // The first registered filter with this id (the newest, since each goes to the head), or null.
    static CFLResourceFilter* Find(std::int32_t id);
    // Puts a filter at the head of the registry; the caller keeps ownership and must unregister
    // it before destroying it.
    static void Register(CFLResourceFilter* filter);
    static void Unregister(CFLResourceFilter* filter);

private:
    friend struct CFLFilterRegistry;
    CFLResourceFilter* next_ = nullptr;
    std::string description_;
    std::string name_;
    std::int32_t enabled_ = 1;
    std::int32_t id_;
};

// Stored as is.
class CFLRH_None : public CFLResourceFilter
{
public:
    CFLRH_None();
    bool Encode(std::span<const std::uint8_t> input, CFLBuffer& output) override;
    bool Decode(std::span<const std::uint8_t> input, CFLBuffer& output) override;
};

// The unpacked length (u32) followed by a zlib stream.
class CFLRH_Zlib : public CFLResourceFilter
{
public:
    CFLRH_Zlib();
    bool Encode(std::span<const std::uint8_t> input, CFLBuffer& output) override;
    bool Decode(std::span<const std::uint8_t> input, CFLBuffer& output) override;
};

// Runs the filters a method id names over a stored block: the pre-filter (id & 0xFF000000) when
// set, the main filter (id & 0xFFFF, else id & 0xFF), the post-filter (id & 0xFF0000) when set.
// A missing filter or a failing stage fails the whole chain; why says which, for the caller's log.
bool CFLDecodeChain(std::span<const std::uint8_t> block, std::uint32_t methodId, CFLBuffer& output,
                    std::string* why = nullptr);
