#pragma once
// Shared pieces of the buffer pool tests: a started manager on the null device, and the call log
// lines of one operation with the resource's name dropped ("Lock vb3 0 8 0x0" -> "Lock 0 8 0x0";
// creation lines name it last).

#include <string>
#include <vector>

#include "platform/gfx/CallLog.h"
#include "render/pools/qwBufferPools.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"
#include "tests/render/manager/GraphicsTestHelpers.h"

namespace bftest {

inline std::string DropName(const std::string& line)
{
    const auto first = line.find(' ');
    if (first == std::string::npos)
        return line;
    const auto second = line.find(' ', first + 1);
    return line.substr(0, first) + (second == std::string::npos ? std::string() : line.substr(second));
}

// Creation lines name the new resource last.
inline std::string DropLast(const std::string& line)
{
    const auto last = line.rfind(' ');
    return last == std::string::npos ? line : line.substr(0, last);
}

class PoolsTest : public NullGraphicsTest
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }

    std::vector<std::string> Unnamed(gfx::Op op) const
    {
        const bool creation = op == gfx::Op::CreateVertexBuffer || op == gfx::Op::CreateIndexBuffer;
        std::vector<std::string> out;
        for (const std::string& l : Lines(op))
            out.push_back(creation ? DropLast(l) : DropName(l));
        return out;
    }
    qwBufferPools& Pools() { return manager->GetBufferPools(); }
    const qwVertexPool& VertexPool(std::uint32_t handle)
    {
        return Pools().VertexPools().Pools().at(static_cast<std::uint16_t>(handle >> 16));
    }
    const qwIndexPool& IndexPool(std::uint32_t handle)
    {
        return Pools().IndexPools().Pools().at(static_cast<std::uint16_t>(handle >> 16));
    }
};

} // namespace bftest
