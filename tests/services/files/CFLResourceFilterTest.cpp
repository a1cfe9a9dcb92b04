/*
 * Tests the resource filter registry, the decode chain that picks filters from a method id, the
 * zlib filter's handling of its length claim, and the archive name hash. Test filters are
 * registered through a scoped wrapper, so a test's filter shadows or adds an id only while that
 * test runs and the next test sees the built-in filters again. The zlib cases build blocks with a
 * writer helper that puts a 4-byte length claim before the stream, and call the id-1 filter
 * directly.
 */
#include "services/files/CFLPackHandler.h"
#include "services/files/CFLResourceFilter.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/files/CFLWriter.h"
#include "tests/support/heap/HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Copies exactly size bytes from the buffer, so zero bytes inside the data are kept and a wrong
// size shows up as a length mismatch.
std::string AsString(const CFLBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.data.get()), b.size);
}

std::vector<std::uint8_t> Bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

// Deterministic text that is not one repeated byte: letter i is 'a' + 7i mod 26, giving "ahovc…",
// and since 7 and 26 share no factor the letters repeat only every 26 characters, so a cut or
// shifted output is visible.
std::string Pattern(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + (i * 7) % 26));
    return s;
}

// Ids 0 and 1 are the built-in filters; id 2 has nothing registered, and the chain and
// file-manager tests use it as a missing filter.
TEST(CFLResourceFilter, StandardFiltersAreRegistered)
{
    CFLResourceFilter* none = CFLResourceFilter::Find(0);
    CFLResourceFilter* zlib = CFLResourceFilter::Find(1);
    ASSERT_NE(none, nullptr);
    ASSERT_NE(zlib, nullptr);
    EXPECT_EQ(none->GetName(), "None");
    EXPECT_EQ(none->GetDescription(), "None");
    EXPECT_EQ(zlib->GetName(), "ZLIB");
    EXPECT_NE(zlib->GetDescription().find("zlib"), std::string::npos);
    EXPECT_TRUE(zlib->IsEnabled());
    EXPECT_EQ(CFLResourceFilter::Find(2), nullptr);
}

// Test filters for the chain's order: one appends a letter, one reverses.
class AppendFilter : public CFLResourceFilter
{
public:
    // Encode always fails, because only Decode is used by the chain tests.
    AppendFilter(std::int32_t id, char c) : CFLResourceFilter(id, "Append", "test"), c_(c) {}
    bool Encode(std::span<const std::uint8_t>, CFLBuffer&) override { return false; }
    // Writes the input followed by the letter c_, so the order of letters at the end of the output
    // records the order in which the filters ran.
    bool Decode(std::span<const std::uint8_t> in, CFLBuffer& out) override
    {
        // A failed allocation makes the decode fail, and nothing is written.
        if (!out.Allocate(in.size() + 1))
            return false;
        std::copy(in.begin(), in.end(), out.data.get());
        out.data[in.size()] = static_cast<std::uint8_t>(c_);
        return true;
    }

private:
    char c_;
};

// Registers the filter on construction and unregisters it on destruction, so the registry never
// holds a filter from an ended test; the registry is given the address of filter_.
class ScopedFilter
{
public:
    ScopedFilter(std::int32_t id, char c) : filter_(id, c) { CFLResourceFilter::Register(&filter_); }
    ~ScopedFilter() { CFLResourceFilter::Unregister(&filter_); }
    CFLResourceFilter* Get() { return &filter_; }

private:
    AppendFilter filter_;
};

// A second registration under id 0 hides the built-in None filter, and once it is unregistered
// Find(0) returns the built-in one again.
TEST(CFLResourceFilter, NewestRegistrationWinsUntilRemoved)
{
    {
        ScopedFilter shadow(0, 'x');
        EXPECT_EQ(CFLResourceFilter::Find(0), shadow.Get());
    }
    EXPECT_EQ(CFLResourceFilter::Find(0)->GetName(), "None");
}

struct ChainCase
{
    const char* label;
    std::uint32_t methodId;
    bool zlibBlock; // the block holds a zlib member of "text", else the raw "text"
    // Whether CFLDecodeChain must succeed; expected is compared only when it does, and a failure
    // must fill in the reason.
    bool ok;
    const char* expected;
};

class CFLDecodeChainTest : public ::testing::TestWithParam<ChainCase>
{
};

// By the cases below, the low byte of the method id names the main filter, the byte at bits 16 to
// 23 a post filter and the top byte a pre filter, each looked up with its byte left in place. Bits
// 8 to 15 change nothing: 0x100 acts like 0. For 0x02030000 the pre filter appends P, the main
// filter 0 (None) passes "textP" through and the post filter appends Q, giving "textPQ".
TEST_P(CFLDecodeChainTest, RunsTheNamedFilters)
{
    ScopedFilter pre(0x02000000, 'P');
    ScopedFilter post(0x030000, 'Q');
    const ChainCase& c = GetParam();
    // The block is zlib data only in the cases whose main filter is zlib; the others hold the raw
    // bytes that None passes through.
    const std::vector<std::uint8_t> block = c.zlibBlock ? bftest::CFLZlibBlock("text") : Bytes("text");
    CFLBuffer out;
    std::string why;
    // The reason is printed when the result differs, and on failure it must not be empty.
    EXPECT_EQ(CFLDecodeChain(block, c.methodId, out, &why), c.ok) << why;
    if (c.ok)
        EXPECT_EQ(AsString(out), c.expected);
    else
        EXPECT_FALSE(why.empty());
}

// The label becomes the test name, so a failing case is reported by name rather than by its index.
INSTANTIATE_TEST_SUITE_P(MethodIds, CFLDecodeChainTest,
                         ::testing::Values(ChainCase{"None", 0, false, true, "text"},
                                           ChainCase{"Zlib", 1, true, true, "text"},
                                           ChainCase{"NoFilter2", 2, false, false, ""},
                                           ChainCase{"LowByteNone", 0x100, false, true, "text"},
                                           ChainCase{"LowByteZlib", 0x101, true, true, "text"},
                                           ChainCase{"MissingPre", 0x01000000, false, false, ""},
                                           ChainCase{"MissingPost", 0x010000, false, false, ""},
                                           ChainCase{"PreThenMain", 0x02000000, false, true, "textP"},
                                           ChainCase{"MainThenPost", 0x030000, false, true, "textQ"},
                                           ChainCase{"PreMainPost", 0x02030000, false, true, "textPQ"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Bypasses the chain and calls the registered id-1 filter directly, so only the length-prefix
// handling is under test.
CFLBuffer ZlibDecode(const std::vector<std::uint8_t>& block, bool& ok)
{
    CFLBuffer out;
    ok = CFLResourceFilter::Find(1)->Decode(block, out);
    return out;
}

// The second argument to CFLZlibBlock is the declared length. A claim of 100 over 1000 compressed
// bytes gives the first 100; a claim of 5000 over the same stream gives the 1000 it holds; an
// empty stream with a claim of 0 succeeds with size 0.
TEST(CFLRH_Zlib, CutsAtTheDeclaredLengthAndKeepsShorterStreams)
{
    const std::string content = Pattern(1000);
    bool ok = false;
    CFLBuffer cut = ZlibDecode(bftest::CFLZlibBlock(content, 100), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(AsString(cut), content.substr(0, 100));

    // A longer claim than the stream holds gives exactly the produced bytes.
    CFLBuffer whole = ZlibDecode(bftest::CFLZlibBlock(content, 5000), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(AsString(whole), content);

    CFLBuffer empty = ZlibDecode(bftest::CFLZlibBlock("", 0), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(empty.size, 0u);
}

// Three failing inputs: 3 bytes, too few for the 4-byte prefix; a valid block cut in half; and a
// valid prefix followed by bytes that are no zlib stream.
TEST(CFLRH_Zlib, RejectsDamagedInput)
{
    bool ok = true;
    ZlibDecode(Bytes("abc"), ok);
    EXPECT_FALSE(ok) << "shorter than the length prefix";

    std::vector<std::uint8_t> truncated = bftest::CFLZlibBlock(Pattern(1000));
    truncated.resize(truncated.size() / 2);
    CFLBuffer out = ZlibDecode(truncated, ok);
    EXPECT_FALSE(ok);
    // A failed decode leaves no partial output behind.
    EXPECT_EQ(out.size, 0u);

    ZlibDecode(bftest::ByteBuilder().U32(10).Str("not a zlib stream").Data(), ok);
    EXPECT_FALSE(ok);
}

// A claim of 0xFFFFFFFF must not be allocated up front: the output grows with what the stream
// produces, so the largest single allocation stays under 64 KiB (64 << 10 = 65536 bytes).
TEST(CFLRH_Zlib, HugeLengthClaimIsNotAllocated)
{
    std::vector<std::uint8_t> block = bftest::CFLZlibBlock("hello hello", 0xFFFFFFFFu);
    // The block becomes 24 bytes: the 4-byte claim followed by 20 stream bytes.
    block.resize(4 + 20, 0); // a 20-byte stream
    bftest::HeapCounter::Start();
    bool ok = false;
    CFLBuffer out = ZlibDecode(block, ok);
    bftest::HeapCounter::Stop();
    EXPECT_TRUE(ok);
    EXPECT_EQ(AsString(out), "hello hello");
    EXPECT_LT(bftest::HeapCounter::Largest(), std::size_t(64) << 10);
}

// Large members reuse the buffers of earlier ones: each read holds exactly its own bytes, never a
// tail of the bytes the buffer held before.
TEST(CFLRH_Zlib, ReusedBuffersHoldExactlyTheNewBytes)
{
    // The first read is 3 MiB of 'a' and the second a 2 MiB pattern. If the second read kept the
    // first buffer's length, its output would end in leftover 'a's.
    const std::size_t mib = std::size_t(1) << 20;
    std::string first(3 * mib, 'a');
    bool ok = false;
    {
        CFLBuffer out = ZlibDecode(bftest::CFLZlibBlock(first), ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(AsString(out), first);
    }
    const std::string second = Pattern(2 * mib);
    {
        CFLBuffer out = ZlibDecode(bftest::CFLZlibBlock(second), ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(AsString(out), second);
    }
    // A stream shorter than its claim keeps only what it produced.
    const std::string third = Pattern(3 * mib + 5);
    // A 4 MiB claim over a 3 MiB + 5 stream must report exactly 3 MiB + 5 bytes, not the claimed
    // size.
    CFLBuffer out = ZlibDecode(bftest::CFLZlibBlock(third, std::uint32_t(4 * mib)), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(AsString(out), third);
    // Moving a buffer leaves the source with size 0 and passes the whole size to the target.
    CFLBuffer moved = std::move(out);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(moved.size, third.size());
}

// For None and zlib, Encode, then Idle, then Decode must give back the 5000 input bytes, so Idle
// between the two calls must not change what Decode produces.
TEST(CFLResourceFilter, EncodeRoundTripsAndTheIdleOperationChangesNothing)
{
    const std::string content = Pattern(5000);
    const auto input = Bytes(content);
    for (std::int32_t id : {0, 1}) {
        CFLResourceFilter* f = CFLResourceFilter::Find(id);
        CFLBuffer packed, unpacked;
        ASSERT_TRUE(f->Encode(input, packed));
        f->Idle();
        ASSERT_TRUE(f->Decode(packed.Bytes(), unpacked));
        EXPECT_EQ(AsString(unpacked), content) << f->GetName();
    }
}

// Pinned values: a single character hashes to its own byte value ('a' is 0x61), and the last name
// also pins the result for bytes above 0x7F.
TEST(CFLNameHash, MatchesKnownValues)
{
    EXPECT_EQ(CFLNameHash("a"), 0x00000061u);
    EXPECT_EQ(CFLNameHash("ab"), 0x0C200062u);
    EXPECT_EQ(CFLNameHash("common\\main.qwb"), 0xFA3F62A6u);
    EXPECT_EQ(CFLNameHash("UI\\splash.bmp"), 0xD91137F3u);
    EXPECT_EQ(CFLNameHash("\xE9t\xE9.wav"), 0xC291345Au);
}

} // namespace
