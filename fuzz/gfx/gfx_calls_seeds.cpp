// Seeds for gfx_calls: short call sequences that reach buffers, textures, draws and resets.

#include <cstdint>
#include <vector>

#include "tests/support/SeedWriter.h"

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    using V = std::vector<std::uint8_t>;
    // Back buffer 64x48 with depth; then the calls.
    const V start = {63, 47, 1};
    const V createVb = {0, 0x60, 0x00, 3, 1};      // 96 bytes, fvf 0x142, managed
    const V createIb = {1, 6, 0, 1, 1};            // 6 bytes of 16-bit indices, managed
    const V writeIb = {4, 0, 0, 0, 0, 0, 0, 0, 0}; // lock the whole index buffer, fill 0
    const V unlockIb = {6, 0};
    const V bind = {14, 1, 3, 12, 1, 0, 24, 13, 1, 0, 0}; // fvf 0x142, stream vb stride 24, indices
    const V draw = {15, 4, 0, 0, 1, 0, 16, 4, 0, 0, 3, 0, 0, 0, 1, 0};
    const V texture = {2, 64, 0, 16, 0, 0, 0, 1, 7, 0, 0, 0, 0, 8, 0, 8, 0, 1, 8, 0, 0, 11, 0, 1};
    const V loss = {19, 1, 25, 0, 19, 0, 17, 31, 31, 1, 25, 0};
    const V clear = {20, 1, 0, 0, 0, 0, 10, 0, 10,   0,    0,    0,    0,  0, 0, 0,  0, 0,  0,
                     0,  0, 0, 0, 0, 0, 0,  1, 0x33, 0x33, 0x33, 0xFF, 21, 0, 0, 10, 0, 10, 0};
    const auto join = [](std::initializer_list<V> parts) {
        V all;
        for (const V& p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    out.Add(join({start, createVb, createIb, writeIb, unlockIb, bind, draw}));
    out.Add(join({start, texture}));
    out.Add(join({start, createVb, bind, loss, draw}));
    out.Add(join({start, clear}));
    out.Add(join({start, createVb, createIb, texture, bind, draw, loss, clear, {18, 0, 0, 18, 1, 0, 18, 2, 0}}));
    return out.Finish();
}
