#include "services/files/CFLResourceFilter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

// The large buffers let go last, for the next reads. Never destroyed, so a buffer let go while
// the program's static objects are taken down still finds it.
class SpareBuffers
{
public:
    // Smaller buffers come from the heap's own free lists; larger ones are not worth holding on to.
    static constexpr std::size_t kMin = std::size_t(1) << 20;
    static constexpr std::size_t kMax = std::size_t(64) << 20;

    static SpareBuffers& Get()
    {
        static SpareBuffers* spares = new SpareBuffers;
        return *spares;
    }

    // A kept buffer of at least n bytes and at most twice that, or null.
    std::unique_ptr<std::uint8_t[]> Take(std::size_t n, std::size_t& capacity)
    {
        if (n < kMin || n > kMax)
            return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        for (Spare& s : spares_) {
            if (s.data && s.capacity >= n && s.capacity / 2 <= n) {
                capacity = s.capacity;
                return std::move(s.data);
            }
        }
        return nullptr;
    }

    // Keeps the buffer in place of the older one; frees whatever is not kept.
    void Give(std::unique_ptr<std::uint8_t[]> data, std::size_t capacity)
    {
        if (!data || capacity < kMin || capacity > kMax)
            return;
        std::unique_ptr<std::uint8_t[]> dropped;
        std::lock_guard<std::mutex> lock(mutex_);
        Spare& older = !spares_[0].data ? spares_[0] : !spares_[1].data ? spares_[1] : spares_[next_];
        dropped = std::move(older.data);
        older.data = std::move(data);
        older.capacity = capacity;
        next_ = &older == &spares_[0] ? 1 : 0;
    }

private:
    struct Spare
    {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t capacity = 0;
    };
    std::mutex mutex_;
    Spare spares_[2];
    int next_ = 0; // the spare given longest ago
};

} // namespace

CFLBuffer::CFLBuffer(CFLBuffer&& other) noexcept
    : data(std::move(other.data)), size(std::exchange(other.size, 0)), capacity(std::exchange(other.capacity, 0))
{
}

CFLBuffer& CFLBuffer::operator=(CFLBuffer&& other) noexcept
{
    if (this != &other) {
        Clear();
        data = std::move(other.data);
        size = std::exchange(other.size, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

void CFLBuffer::Clear()
{
    if (data)
        SpareBuffers::Get().Give(std::move(data), capacity);
    data.reset();
    size = 0;
    capacity = 0;
}

bool CFLBuffer::Allocate(std::size_t n)
{
    Clear();
    data = SpareBuffers::Get().Take(n, capacity);
    if (data) {
        size = n;
        return true;
    }
    data.reset(new (std::nothrow) std::uint8_t[n]);
    size = capacity = data ? n : 0;
    // Large members are written once, right away: huge pages save thousands of page faults, which
    // otherwise cost more than the inflating itself. Only advice; nothing depends on it.
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (data && n >= 4 * huge) {
        const auto begin = (reinterpret_cast<std::uintptr_t>(data.get()) + huge - 1) & ~(huge - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(data.get()) + n) & ~(huge - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    return data != nullptr;
}

// The registry is built by the first look-up, so the standard filters are there before any
// archive is read, without depending on the order in which static objects are built. It owns
// the standard filters and takes them down in reverse order at exit.
struct CFLFilterRegistry
{
    CFLResourceFilter* head = nullptr;
    CFLRH_None none;
    CFLRH_Zlib zlib;

    CFLFilterRegistry()
    {
        Push(&none);
        Push(&zlib);
    }

    void Push(CFLResourceFilter* filter)
    {
        filter->next_ = head;
        head = filter;
    }

    static CFLFilterRegistry& Get()
    {
        static CFLFilterRegistry registry;
        return registry;
    }
};

CFLResourceFilter::CFLResourceFilter(std::int32_t id, std::string name, std::string description)
    : description_(std::move(description)), name_(std::move(name)), id_(id)
{
}

CFLResourceFilter* CFLResourceFilter::Find(std::int32_t id)
{
    for (CFLResourceFilter* f = CFLFilterRegistry::Get().head; f; f = f->next_)
        if (f->id_ == id)
            return f;
    return nullptr;
}

void CFLResourceFilter::Register(CFLResourceFilter* filter)
{
    CFLFilterRegistry::Get().Push(filter);
}

void CFLResourceFilter::Unregister(CFLResourceFilter* filter)
{
    for (CFLResourceFilter** link = &CFLFilterRegistry::Get().head; *link; link = &(*link)->next_) {
        if (*link == filter) {
            *link = filter->next_;
            filter->next_ = nullptr;
            return;
        }
    }
}

CFLRH_None::CFLRH_None() : CFLResourceFilter(0, "None", "None") {}

bool CFLRH_None::Encode(std::span<const std::uint8_t> input, CFLBuffer& output)
{
    return Decode(input, output);
}

bool CFLRH_None::Decode(std::span<const std::uint8_t> input, CFLBuffer& output)
{
    if (input.size() > kCFLMaxDecodedSize || !output.Allocate(input.size())) {
        output.Clear();
        return false;
    }
    if (!input.empty())
        std::memcpy(output.data.get(), input.data(), input.size());
    return true;
}

CFLRH_Zlib::CFLRH_Zlib()
    : CFLResourceFilter(1, "ZLIB", "ZLIB: compressed with the zlib general-purpose data compression library")
{
}

bool CFLRH_Zlib::Encode(std::span<const std::uint8_t> input, CFLBuffer& output)
{
    output.Clear();
    if (input.size() > UINT32_MAX)
        return false;
    uLongf packed = compressBound(static_cast<uLong>(input.size()));
    CFLBuffer out;
    if (!out.Allocate(4 + packed))
        return false;
    const auto length = static_cast<std::uint32_t>(input.size());
    std::memcpy(out.data.get(), &length, 4);
    if (compress(out.data.get() + 4, &packed, input.data(), static_cast<uLong>(input.size())) != Z_OK)
        return false;
    out.size = 4 + packed;
    output = std::move(out);
    return true;
}

// Deflate cannot expand by more than about 1032:1, so the declared length is only trusted up to
// what the stream could produce; the result is the same for every genuine stream.
static std::size_t ZlibOutputBound(std::size_t packedSize)
{
    const std::size_t limit = (kCFLMaxDecodedSize + 1 - 64) / 1032;
    return packedSize >= limit ? kCFLMaxDecodedSize + 1 : packedSize * 1032 + 64;
}

bool CFLRH_Zlib::Decode(std::span<const std::uint8_t> input, CFLBuffer& output)
{
    output.Clear();
    if (input.size() < 4)
        return false;
    std::uint32_t declared = 0;
    std::memcpy(&declared, input.data(), 4);
    const std::span<const std::uint8_t> stream = input.subspan(4);
    const std::size_t capacity = std::min<std::size_t>(declared, ZlibOutputBound(stream.size()));
    if (capacity > kCFLMaxDecodedSize)
        return false;
    CFLBuffer out;
    if (!out.Allocate(capacity))
        return false;
    uLongf produced = capacity;
    const int result = uncompress(out.data.get(), &produced, stream.data(), static_cast<uLong>(stream.size()));
    // A buffer error means the stream holds more than the declared length: it is cut there.
    if (result != Z_OK && result != Z_BUF_ERROR)
        return false;
    // A stream that ends early keeps its buffer unless most of it went unused (a damaged length).
    if (produced >= capacity / 2) {
        out.size = produced;
        output = std::move(out);
        return true;
    }
    if (!output.Allocate(produced))
        return false;
    if (produced != 0)
        std::memcpy(output.data.get(), out.data.get(), produced);
    return true;
}

bool CFLDecodeChain(std::span<const std::uint8_t> block, std::uint32_t methodId, CFLBuffer& output, std::string* why)
{
    output.Clear();
    CFLBuffer current;
    bool haveCurrent = false; // false: the block's own bytes are the input

    // Runs the filter with this id over the current bytes; the previous stage's bytes are freed
    // once the next stage has its output.
    auto stage = [&](const char* role, std::uint32_t id, CFLResourceFilter* filter) {
        if (!filter) {
            if (why)
                *why = std::string("no ") + role + " filter " + std::to_string(id);
            return false;
        }
        CFLBuffer next;
        if (!filter->Decode(haveCurrent ? current.Bytes() : block, next) || next.size > kCFLMaxDecodedSize) {
            if (why)
                *why = std::string(role) + " filter \"" + filter->GetName() + "\" could not decode the block";
            return false;
        }
        current = std::move(next);
        haveCurrent = true;
        return true;
    };
    auto find = [](std::uint32_t id) { return CFLResourceFilter::Find(static_cast<std::int32_t>(id)); };

    const std::uint32_t pre = methodId & 0xFF000000u;
    const std::uint32_t post = methodId & 0xFF0000u;
    std::uint32_t mainId = methodId & 0xFFFFu;
    CFLResourceFilter* main = find(mainId);
    if (!main && find(methodId & 0xFFu)) {
        mainId = methodId & 0xFFu;
        main = find(mainId);
    }
    if ((pre != 0 && !stage("pre", pre, find(pre))) || !stage("main", mainId, main) ||
        (post != 0 && !stage("post", post, find(post))))
        return false;
    output = std::move(current);
    return true;
}
