/*
 * Maps mouse semantics to mouse objects, keeps bounded record queues for the mouse and a joystick,
 * and provides helpers for saturating sums, axis scaling and UTF-8 decoding. Mouse motion is
 * folded into the trailing run of motion records, while buttons are appended in order. Map fills
 * actionOf_ from a format, and Read translates queued records through it. Once a queue holds
 * capacity_ records, further new records are dropped.
 */
#include "platform/input/InputRecords.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace input {

int MouseObjectForSemantic(std::uint32_t semantic)
{
    switch (semantic) {
    case SEMANTIC_MOUSE_X:
        return MOUSE_X;
    case SEMANTIC_MOUSE_Y:
        return MOUSE_Y;
    case SEMANTIC_MOUSE_WHEEL:
        return MOUSE_WHEEL;
    default:
        break;
    }
    // Eight button semantics follow BUTTON0 in a row; for example BUTTON0 + 3 gives MOUSE_BUTTON0
    // + 3, which is object 6.
    if (semantic >= SEMANTIC_MOUSE_BUTTON0 && semantic < SEMANTIC_MOUSE_BUTTON0 + 8)
        return MOUSE_BUTTON0 + static_cast<int>(semantic - SEMANTIC_MOUSE_BUTTON0);
    return -1;
}

void MouseRecords::PushMotion(int object, int delta)
{
    if (delta == 0)
        return;
    // Only the trailing motion records are searched, and the first button stops the walk, so
    // motion is never merged across a button. For example, X+5, Y+2 and then X-5 sums X to 0 and
    // erases it, leaving Y+2.
    for (auto it = records_.rbegin(); it != records_.rend() && it->object < MOUSE_BUTTON0; ++it) {
        if (it->object == object) {
            // Motion that came back to where it started says nothing.
            it->data = SaturatedSum(it->data, delta);
            if (it->data == 0)
                records_.erase(std::next(it).base());
            return;
        }
    }
    // Merging above still works when full; only a new record is dropped.
    if (records_.size() < capacity_)
        records_.push_back({object, delta});
}

void MouseRecords::PushButton(int button, bool pressed)
{
    if (button < 0 || button >= 8)
        return;
    if (records_.size() < capacity_)
        records_.push_back({MOUSE_BUTTON0 + button, pressed ? 0x80 : 0});
}

int MouseRecords::CountMappable(const ActionFormat& format) const
{
    int n = 0;
    for (const Action& a : format.actions)
        if (MouseObjectForSemantic(a.semantic) >= 0)
            ++n;
    return n;
}

int MouseRecords::Map(const ActionFormat& format)
{
    std::fill(actionOf_.begin(), actionOf_.end(), -1);
    int n = 0;
    for (const Action& a : format.actions) {
        int object = MouseObjectForSemantic(a.semantic);
        // The first action naming an object wins; later duplicates are neither mapped nor counted.
        if (object >= 0 && actionOf_[object] < 0) {
            actionOf_[object] = a.actionId;
            ++n;
        }
    }
    mapped_ = n > 0;
    return n;
}

void MouseRecords::Unmap()
{
    std::fill(actionOf_.begin(), actionOf_.end(), -1);
    mapped_ = false;
    records_.clear();
}

bool MouseRecords::IsMapped() const
{
    return mapped_;
}

int MouseRecords::Read(std::span<ActionRecord> out)
{
    int n = 0;
    while (!records_.empty() && static_cast<std::size_t>(n) < out.size()) {
        Record r = records_.front();
        records_.pop_front();
        int action = actionOf_[r.object];
        // Unmapped records are popped without using an out slot, so one call can drain more than
        // out.size() records.
        if (action >= 0)
            out[n++] = {action, r.data};
    }
    return n;
}

void JoystickRecords::Push(const JoystickRecord& record)
{
    // Only the last record is checked, so the sequence axis 0, axis 1, axis 0 keeps three records.
    if (record.kind == JoystickRecord::Kind::Axis && !records_.empty() &&
        records_.back().kind == JoystickRecord::Kind::Axis && records_.back().index == record.index) {
        records_.back().value = record.value;
        return;
    }
    if (records_.size() < capacity_)
        records_.push_back(record);
}

int JoystickRecords::Read(std::span<JoystickRecord> out)
{
    int n = 0;
    while (!records_.empty() && static_cast<std::size_t>(n) < out.size()) {
        out[n++] = records_.front();
        records_.pop_front();
    }
    return n;
}

int SaturatedSum(int a, long long b)
{
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int ScaleAxis(int raw, int deadZone)
{
    // -32768 / 32767 is just below -1 and is clamped. With raw 16384 and deadZone 2000, r is about
    // 0.5 and dz is 0.2, so v is 0.3 / 0.8 * 100 = 37.5, which rounds to 38.
    double r = std::clamp(raw / 32767.0, -1.0, 1.0);
    double dz = std::clamp(deadZone, 0, 10000) / 10000.0;
    double magnitude = std::fabs(r);
    // The dz >= 1 test keeps the division below from being by zero.
    if (magnitude <= dz || dz >= 1.0)
        return 0;
    double v = (magnitude - dz) / (1.0 - dz) * 100.0;
    int scaled = static_cast<int>(std::lround(v));
    scaled = std::clamp(scaled, 0, AXIS_MAX);
    return r < 0 ? -scaled : scaled;
}

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        // A bad lead byte, or a sequence that runs past the end, skips one byte and decoding
        // resumes at the next.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three and 0x07 for
        // four.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = ok && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!ok) {
            ++i;
            continue;
        }
        // Overlong forms and surrogates name no character.
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // For example, C0 80 decodes to 0, which is below 0x80, so it is consumed but not emitted.
        if (c >= least[extra] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF))
            out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace input
