// Turns its bytes into a sequence of device calls on the null device (create, lock and write,
// unlock, set, draw, reset, release, loss) and checks that nothing is written out of bounds and
// that every reference is accounted for at the end.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"

using namespace gfx;

namespace {

// Reads the input front to back; once the bytes run out every read yields 0, so a case never stops
// short of its arguments. U16 combines two U8 reads and U32 combines two U16 reads.
class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The main loop stops on this, not on a zero read.
    bool More() const { return pos_ < size_; }
    std::uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | (U8() << 8)); }
    std::uint32_t U32() { return U16() | (static_cast<std::uint32_t>(U16()) << 16); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A byte picks an entry from each table modulo its size, so every entry is reachable.
constexpr std::uint32_t kFvfs[] = {0x002, 0x042, 0x102, 0x142, 0x144, 0x112, 0x152, 0x252, 0x0C2, 0x000, 0x006};
constexpr Format kFormats[] = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5,  Format::A4R4G4B4,
                               Format::A1R5G5B5, Format::R8G8B8,   Format::Unknown, Format::D16};
constexpr std::uint32_t kLockFlags[] = {
    0, lock::Discard, lock::NoOverwrite, lock::NoSysLock, lock::ReadOnly, lock::Discard | lock::NoSysLock};

// For example, b = 13 on the 11 entries of kFvfs gives index 2, which is 0x102.
template <class T, std::size_t N> T Pick(const T (&table)[N], std::uint8_t b)
{
    return table[b % N];
}

Pool PickPool(std::uint8_t b)
{
    return static_cast<Pool>(b % 4);
} // 3 is not a pool

// Drops the fuzzer's own reference and removes the pointer from the list, so the release loops at
// the end never release it a second time. An empty list is a no-op. With which = 7 and three
// entries, index 1 goes.
template <class T> void Forget(std::vector<T*>& list, std::uint8_t which)
{
    if (list.empty()) {
        return;
    }
    const std::size_t i = which % list.size();
    list[i]->Release();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

// Bytes 0, 5, 10 and so on give null. Otherwise which % size picks the entry, e.g. 7 with three
// entries gives index 1.
template <class T> T* Choose(std::vector<T*>& list, std::uint8_t which)
{
    // One choice in five is "none", so null arguments are exercised too.
    if (list.empty() || which % 5 == 0) {
        return nullptr;
    }
    return list[which % list.size()];
}

// Consumes three bytes. The back buffer is 1 to 256 pixels on each side, never 0, and the low bit
// of the third byte asks for a depth buffer.
PresentParams Params(Bytes& in)
{
    PresentParams p;
    p.backBufferWidth = 1 + in.U8();
    p.backBufferHeight = 1 + in.U8();
    p.backBufferFormat = Format::X8R8G8B8;
    p.windowed = true;
    p.autoDepthStencil = (in.U8() & 1) != 0;
    p.depthFormat = Format::D16;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    Factory* factory = null::CreateFactory(null::DefaultProfile());
    PresentParams pp = Params(in);
    Device* device = nullptr;
    // Without a device there is nothing to drive; the factory is still released.
    if (factory->CreateDevice(0, DevType::Hal, nullptr, create::HardwareVP, pp, &device) != Ok) {
        factory->Release();
        return 0;
    }
    TestControl* control = device->GetTestControl();
    control->Log().SetCapacity(4096);
    // These lists hold the references this fuzzer owns. Each resource created is pushed once and
    // released once, either by Forget or by the loops after the main loop.
    std::vector<VertexBuffer*> vbs;
    std::vector<IndexBuffer*> ibs;
    std::vector<Texture*> textures;

    // Each step takes one selector byte modulo 26, then that case's argument bytes. Capping at
    // 2000 steps bounds the time of a long input.
    for (int steps = 0; in.More() && steps < 2000; ++steps) {
        switch (in.U8() % 26) {
        case 0: {
            VertexBuffer* vb = nullptr;
            // The size can be 0, and one in four pools is the value 3.
            const std::uint32_t bytes = in.U16();
            const std::uint32_t fvf = Pick(kFvfs, in.U8());
            if (device->CreateVertexBuffer(bytes, usage::WriteOnly | usage::Dynamic, fvf, PickPool(in.U8()), &vb) ==
                Ok) {
                vbs.push_back(vb);
            }
            break;
        }
        case 1: {
            IndexBuffer* ib = nullptr;
            const std::uint32_t bytes = in.U16();
            // Only when the low three bits are all zero is the format A8R8G8B8, which is not an
            // index format.
            const Format f = (in.U8() & 7) ? Format::Index16 : Format::A8R8G8B8;
            if (device->CreateIndexBuffer(bytes, 0, f, PickPool(in.U8()), &ib) == Ok) {
                ibs.push_back(ib);
            }
            break;
        }
        case 2: {
            Texture* t = nullptr;
            // Sizes run up to 1099 on each side and levels from 0 to 12, so zero sizes and zero
            // levels are reached too.
            const std::uint32_t w = in.U16() % 1100, h = in.U16() % 1100, levels = in.U8() % 13;
            const std::uint32_t use = (in.U8() & 1) ? usage::DepthStencil : 0;
            if (device->CreateTexture(w, h, levels, use, Pick(kFormats, in.U8()), PickPool(in.U8()), &t) == Ok) {
                textures.push_back(t);
            }
            break;
        }
        case 3:
        case 4: {
            const bool vertex = (in.U8() & 1) != 0;
            const std::uint8_t which = in.U8();
            // All arguments are read before checking whether a buffer exists, so the bytes that
            // follow mean the same thing either way.
            const std::uint32_t offset = in.U16(), length = in.U16(), flags = Pick(kLockFlags, in.U8());
            const std::uint8_t fill = in.U8();
            std::uint8_t* p = nullptr;
            std::uint32_t total = 0;
            // Stays InvalidCall when the chosen list is empty, so nothing is written.
            Result r = InvalidCall;
            if (vertex && !vbs.empty()) {
                VertexBuffer* vb = vbs[which % vbs.size()];
                VertexBufferDesc d;
                vb->GetDesc(&d);
                total = d.size;
                r = vb->Lock(offset, length, &p, flags);
            } else if (!vertex && !ibs.empty()) {
                IndexBuffer* ib = ibs[which % ibs.size()];
                IndexBufferDesc d;
                ib->GetDesc(&d);
                total = d.size;
                r = ib->Lock(offset, length, &p, flags);
            }
            // A length of 0 writes up to the end: with total 100 and offset 40, that is 60 bytes.
            if (r == Ok) {
                // Write every byte the lock promised; ASan reports any promise past the buffer.
                std::memset(p, fill, length == 0 ? total - offset : length);
            }
            break;
        }
        case 5:
            if (!vbs.empty()) {
                vbs[in.U8() % vbs.size()]->Unlock();
            }
            break;
        case 6:
            if (!ibs.empty()) {
                ibs[in.U8() % ibs.size()]->Unlock();
            }
            break;
        case 7: {
            if (textures.empty()) {
                break;
            }
            Texture* t = textures[in.U8() % textures.size()];
            const std::uint32_t level = in.U8() % 14;
            // Left and top are signed bytes from -128 to 127; right and bottom run from 0 to 1199.
            Rect rc{static_cast<std::int8_t>(in.U8()), static_cast<std::int8_t>(in.U8()), in.U16() % 1200,
                    in.U16() % 1200};
            const bool whole = (in.U8() & 1) != 0;
            LockedRect lr;
            SurfaceDesc d;
            // Writes happen only if both the lock and the level query succeed.
            if (t->LockRect(level, &lr, whole ? nullptr : &rc, 0) == Ok && t->GetLevelDesc(level, &d) == Ok) {
                // Rows step by the pitch, each row getting width times the format's bytes. For
                // example, rect {2, 3, 10, 7} in a 4-byte format writes 4 rows of 32 bytes.
                const Rect area =
                    whole ? Rect{0, 0, static_cast<std::int32_t>(d.width), static_cast<std::int32_t>(d.height)} : rc;
                const std::size_t bpp = FormatBytes(d.format);
                for (std::int32_t y = 0; y < area.bottom - area.top; ++y) {
                    std::memset(static_cast<std::uint8_t*>(lr.bits) + static_cast<std::ptrdiff_t>(y) * lr.pitch, 0x5A,
                                static_cast<std::size_t>(area.right - area.left) * bpp);
                }
            }
            break;
        }
        case 8:
            if (!textures.empty()) {
                // The level is drawn independently of any earlier lock, and can be 13.
                textures[in.U8() % textures.size()]->UnlockRect(in.U8() % 14);
            }
            break;
        case 9:
            device->SetRenderState(in.U16() % 300, in.U32());
            break;
        case 10:
            device->SetTextureStageState(in.U8() % 10, in.U8() % 40, in.U32());
            break;
        case 11: {
            const std::uint32_t stage = in.U8() % 9;
            device->SetTexture(stage, Choose(textures, in.U8()));
            break;
        }
        case 12: {
            VertexBuffer* vb = Choose(vbs, in.U8());
            // Stream 0 or 1, stride 0 to 47; a null buffer unbinds the stream.
            device->SetStreamSource(in.U8() % 2, vb, in.U8() % 48);
            break;
        }
        case 13:
            device->SetIndices(Choose(ibs, in.U8()), in.U16());
            break;
        case 14:
            // Three times in four the shader is a table format; otherwise it is any 32-bit value.
            device->SetVertexShader((in.U8() & 3) ? Pick(kFvfs, in.U8()) : in.U32());
            break;
        case 15:
            device->DrawPrimitive(static_cast<PrimitiveType>(in.U8() % 8), in.U16(), in.U16());
            break;
        case 16: {
            const auto type = static_cast<PrimitiveType>(in.U8() % 8);
            const std::uint32_t minIndex = in.U16(), numVertices = in.U16(), startIndex = in.U16();
            device->DrawIndexedPrimitive(type, minIndex, numVertices, startIndex, in.U16());
            break;
        }
        case 17: {
            PresentParams p = Params(in);
            // Resources stay in their lists across the reset and are released as usual later.
            device->Reset(p);
            break;
        }
        case 18: {
            const std::uint8_t kind = in.U8() % 3, which = in.U8();
            if (kind == 0) {
                Forget(vbs, which);
            } else if (kind == 1) {
                Forget(ibs, which);
            } else {
                Forget(textures, which);
            }
            break;
        }
        case 19:
            // Alternates between losing the device and letting it be reset, so draws and locks
            // also run on a lost device.
            if (in.U8() & 1) {
                control->SimulateLoss();
            } else {
                control->AllowReset();
            }
            break;
        case 20: {
            Rect rects[3];
            // All three rects are always read, so the byte use does not depend on count. A count
            // of 0 passes null.
            const std::uint32_t count = in.U8() % 4;
            for (Rect& r : rects) {
                r = {static_cast<std::int16_t>(in.U16()), static_cast<std::int16_t>(in.U16()),
                     static_cast<std::int16_t>(in.U16()), static_cast<std::int16_t>(in.U16())};
            }
            device->Clear(count, count ? rects : nullptr, in.U8() % 8, in.U32(), 1.0f, 0);
            break;
        }
        case 21: {
            std::vector<std::uint8_t> px;
            const Rect r{static_cast<std::int8_t>(in.U8()), static_cast<std::int8_t>(in.U8()), in.U16() % 300,
                         in.U16() % 300};
            device->ReadBackBuffer(r, px);
            break;
        }
        case 22: {
            Light l;
            l.type = static_cast<LightType>(in.U8() % 5);
            // The enable call uses its own index, so it can target a light that was never set.
            const std::uint32_t index = in.U32() % 70000;
            device->SetLight(index, l);
            device->LightEnable(in.U32() % 70000, (in.U8() & 1) != 0);
            break;
        }
        case 23:
            device->SetTransform(in.U16() % 600, math::Translation(1, 2, 3));
            break;
        case 24: {
            // Origin from 0 to 255 and size from 0 to 299 on each axis.
            const Viewport v{in.U8(), in.U8(), in.U16() % 300u, in.U16() % 300u, 0.0f, 1.0f};
            device->SetViewport(v);
            break;
        }
        // References from the getters are released straight away, so they do not count against the
        // live check at the end.
        case 25: {
            Texture* t = nullptr;
            if (device->GetTexture(in.U8() % 9, &t) == Ok && t) {
                t->Release();
            }
            VertexBuffer* vb = nullptr;
            std::uint32_t stride = 0;
            if (device->GetStreamSource(0, &vb, &stride) == Ok && vb) {
                vb->Release();
            }
            device->Present();
            device->TestCooperativeLevel();
            break;
        }
        }
    }

    // Bindings are cleared first, so the live counts below reflect only resources the lists have
    // not released.
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    for (std::uint32_t s = 0; s < MaxTextureStages; ++s) {
        device->SetTexture(s, nullptr);
    }
    for (VertexBuffer* vb : vbs) {
        vb->Release();
    }
    for (IndexBuffer* ib : ibs) {
        ib->Release();
    }
    for (Texture* t : textures) {
        t->Release();
    }
    // Every reference is accounted for: the device goes with its last one.
    if (control->LiveResources(Pool::Default) + control->LiveResources(Pool::Managed) +
            control->LiveResources(Pool::SystemMem) !=
        0) {
        std::abort();
    }
    // Each release must return 0, meaning it dropped the last reference to the device and to the
    // factory.
    if (device->Release() != 0 || factory->Release() != 0) {
        std::abort();
    }
    return 0;
}
