#include "tools/content/ContentGui.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ContentCanvas.h"

namespace content {

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kArrow{32, 32, 40};

Rgb Grey(std::uint8_t level)
{
    return {level, level, level};
}

// A raised face: light along the top and left, dark along the bottom and right.
void Bevel(Canvas& canvas, std::uint8_t face)
{
    const int w = canvas.Width(), h = canvas.Height();
    canvas.FillRect(0, 0, w, h, Grey(face));
    canvas.FillRect(0, 0, w, 1, Grey(static_cast<std::uint8_t>(std::min(255, face + 60))));
    canvas.FillRect(0, 0, 1, h, Grey(static_cast<std::uint8_t>(std::min(255, face + 60))));
    canvas.FillRect(0, h - 1, w, h, Grey(static_cast<std::uint8_t>(face / 2)));
    canvas.FillRect(w - 1, 0, w, h, Grey(static_cast<std::uint8_t>(face / 2)));
}

// The same picture turned a quarter over its diagonal, for the across forms.
Canvas Transposed(const Canvas& canvas)
{
    Canvas out(canvas.Height(), canvas.Width(), kBlack);
    const std::vector<std::uint8_t>& in = canvas.Bytes();
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const std::uint8_t* p = &in[(static_cast<std::size_t>(y) * canvas.Width() + x) * 3];
            out.Blend(y, x, {p[2], p[1], p[0]}, 255);
        }
    return out;
}

enum class Direction
{
    Up,
    Down,
    Left,
    Right,
};

// A 16 x 16 arrow button: a triangle on a grey face, lighter while the pointer rests on it and
// darker while it is pressed.
Canvas ArrowButton(Direction direction, std::uint8_t face)
{
    Canvas canvas(16, 16, kBlack);
    Bevel(canvas, face);
    // An upward triangle of five rows, its tip at row 5.
    for (int row = 0; row < 5; ++row) {
        const int y = direction == Direction::Down || direction == Direction::Right ? 10 - row : 5 + row;
        canvas.FillRect(7 - row, y, 9 + row, y + 1, kArrow);
    }
    return direction == Direction::Left || direction == Direction::Right ? Transposed(canvas) : canvas;
}

// The 16 x 24 thumb with three grip lines across its middle.
Canvas Thumb()
{
    Canvas canvas(16, 24, kBlack);
    Bevel(canvas, 176);
    for (int y : {9, 12, 15})
        canvas.FillRect(4, y, 12, y + 1, Grey(96));
    return canvas;
}

// A 16 x 16 tile of the track: dark, with a groove down the middle that joins from tile to tile.
Canvas Track()
{
    Canvas canvas(16, 16, Grey(88));
    canvas.FillRect(7, 0, 9, 16, Grey(64));
    canvas.FillRect(9, 0, 10, 16, Grey(112));
    return canvas;
}

void Put(std::vector<std::uint8_t>& bgra, int width, int x, int y, Rgb colour, std::uint8_t alpha)
{
    std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
    p[3] = alpha;
}

// A 20 x 20 tick box: a dark frame around a face, with a thick green tick when ticked.
Canvas TickBox(Rgb face, bool ticked)
{
    constexpr int side = 20;
    Canvas canvas(side, side, {40, 40, 48});
    canvas.FillRect(2, 2, side - 2, side - 2, face);
    if (ticked) {
        // The short stroke down to the right, then the long one up to the right, three pixels thick.
        const auto dot = [&](int x, int y) { canvas.FillRect(x - 1, y - 1, x + 2, y + 2, {20, 120, 40}); };
        for (int i = 0; i <= 4; ++i)
            dot(5 + i, 10 + i);
        for (int i = 0; i <= 8; ++i)
            dot(9 + i, 14 - i);
    }
    return canvas;
}

// The pointer: an arrow head along the left edge and the diagonal from the top-left pixel, with a
// short tail; white inside a black outline, clear everywhere else.
std::vector<std::uint8_t> Cursor()
{
    constexpr int side = 32;
    const auto inside = [](int x, int y) {
        if (x < 0 || y < 0 || x >= side || y >= side)
            return false;
        const bool head = x <= y && 8 * y + 3 * x <= 8 * 22;
        const int shift = (y - 15) * 2 / 5;
        const bool tail = y >= 15 && y <= 26 && x >= 5 + shift && x <= 8 + shift;
        return head || tail;
    };
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(side) * side * 4, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (!inside(x, y))
                continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            Put(bgra, side, x, y, edge ? kBlack : kWhite, 255);
        }
    return bgra;
}

// A 9 x 9 box with a black frame on white and a black bar across it, and one down it for plus.
std::vector<std::uint8_t> TreeIcon(bool plus)
{
    constexpr int side = 9;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(side) * side * 4, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool frame = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            const bool bar = (y == 4 && x >= 2 && x <= 6) || (plus && x == 4 && y >= 2 && y <= 6);
            Put(bgra, side, x, y, frame || bar ? kBlack : kWhite, 255);
        }
    return bgra;
}

} // namespace

bool WriteGuiAssets(const std::string& folder)
{
    bool ok = WriteTga32(folder + "/Cursor.tga", 32, 32, Cursor());
    const std::string ui = folder + "/UI/";
    const struct
    {
        const char* name;
        Direction direction;
    } arrows[] = {
        {"Up", Direction::Up}, {"Down", Direction::Down}, {"Left", Direction::Left}, {"Right", Direction::Right}};
    const struct
    {
        const char* suffix;
        std::uint8_t face;
    } states[] = {{"_N", 160}, {"_R", 200}, {"_C", 112}};
    for (const auto& arrow : arrows)
        for (const auto& state : states)
            ok = WriteBmp(ui + "UI_Scroll" + arrow.name + "Arrow" + state.suffix + ".bmp",
                          ArrowButton(arrow.direction, state.face)) &&
                 ok;
    ok = WriteBmp(ui + "UI_ScrollSlider_N.bmp", Thumb()) && ok;
    ok = WriteBmp(ui + "UI_ScrollHSlider_N.bmp", Transposed(Thumb())) && ok;
    ok = WriteBmp(ui + "UI_ScrollBack.bmp", Track()) && ok;
    ok = WriteBmp(ui + "UI_ScrollHBack.bmp", Transposed(Track())) && ok;
    const struct
    {
        const char* name;
        Rgb face;
        bool ticked;
    } ticks[] = {{"UI_CheckBox_N.bmp", {236, 236, 228}, false},
                 {"UI_CheckBox_R.bmp", {255, 244, 190}, false},
                 {"UI_CheckBox_C.bmp", {236, 236, 228}, true},
                 {"UI_CheckBox_D.bmp", {128, 128, 124}, false}};
    for (const auto& tick : ticks)
        ok = WriteBmp(ui + tick.name, TickBox(tick.face, tick.ticked)) && ok;
    ok = WriteTga32(ui + "Icon_Plus.tga", 9, 9, TreeIcon(true)) && ok;
    ok = WriteTga32(ui + "Icon_Minus.tga", 9, 9, TreeIcon(false)) && ok;
    return ok;
}

} // namespace content
