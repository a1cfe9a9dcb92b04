/*
 * Names keys and joystick objects for display. Key names come from a 256-entry table indexed by
 * key code, built at compile time. The table entries, and with them the names GetKeyName returns,
 * point to string literals. Joystick names come from the object id's range: axis names from a
 * fixed list, buttons numbered from 0, and POV directions from the POV index and a compass letter.
 */
#include "services/control/InputNames.h"

#include <array>

namespace {

using NameTable = std::array<const char*, 256>;

constexpr NameTable MakeKeyNames()
{
    // The braces set every entry to nullptr, so a code given no name below stays null and
    // GetKeyName returns "" for it.
    NameTable t{};
    t[1] = "Esc";
    constexpr const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    // The digit row takes codes 2 to 11, with "0" last at 11.
    for (int i = 0; i < 10; ++i)
        t[2 + i] = digits[i];
    t[12] = "-";
    t[13] = "=";
    t[14] = "Backspace";
    t[15] = "Tab";
    constexpr const char* top[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"};
    for (int i = 0; i < 10; ++i)
        t[16 + i] = top[i];
    t[26] = "[";
    t[27] = "]";
    t[28] = "Enter";
    t[29] = "Ctrl (left)";
    constexpr const char* home[] = {"A", "S", "D", "F", "G", "H", "J", "K", "L"};
    for (int i = 0; i < 9; ++i)
        t[30 + i] = home[i];
    t[39] = ";";
    t[40] = "'";
    t[41] = "`";
    t[42] = "Shift (left)";
    t[43] = "\\";
    constexpr const char* bottom[] = {"Z", "X", "C", "V", "B", "N", "M"};
    for (int i = 0; i < 7; ++i)
        t[44 + i] = bottom[i];
    t[51] = ",";
    t[52] = ".";
    t[53] = "/";
    t[54] = "Shift (right)";
    t[55] = "* (numpad)";
    t[56] = "Alt (left)";
    t[57] = "Space";
    t[58] = "CapsLock";
    constexpr const char* f[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    for (int i = 0; i < 10; ++i)
        t[59 + i] = f[i];
    t[69] = "NumLock";
    t[70] = "ScrollLock";
    t[71] = "7 (numpad)";
    t[72] = "8 (numpad)";
    t[73] = "9 (numpad)";
    t[74] = "- (numpad)";
    t[75] = "4 (numpad)";
    t[76] = "5 (numpad)";
    t[77] = "6 (numpad)";
    t[78] = "+ (numpad)";
    t[79] = "1 (numpad)";
    t[80] = "2 (numpad)";
    t[81] = "3 (numpad)";
    t[82] = "0 (numpad)";
    t[83] = ". (numpad)";
    t[87] = "F11";
    t[88] = "F12";
    t[100] = "F13";
    t[101] = "F14";
    t[102] = "F15";
    t[153] = "NextTrack";
    t[156] = "Enter (numpad)";
    t[157] = "Ctrl (right)";
    t[181] = "/ (numpad)";
    t[183] = "SysRq";
    t[184] = "Alt (right)";
    t[197] = "Pause";
    t[199] = "Home";
    t[200] = "UpArrow";
    t[201] = "PageUp";
    t[203] = "LeftArrow";
    t[205] = "RightArrow";
    t[207] = "End";
    t[208] = "DownArrow";
    t[209] = "PageDown";
    t[210] = "Insert";
    t[211] = "Delete";
    t[219] = "Windows (left)";
    t[220] = "Windows (right)";
    t[236] = "Mail";
    return t;
}

// The table is evaluated once, during compilation.
constexpr NameTable keyNames = MakeKeyNames();

constexpr const char* axisNames[16] = {"+X axis",   "-X axis",   "+Y axis",   "-Y axis",  "+Z axis",  "-Z axis",
                                       "+RX axis",  "-RX axis",  "+RY axis",  "-RY axis", "+RZ axis", "-RZ axis",
                                       "+Slider 0", "-Slider 0", "+Slider 1", "-Slider 1"};
constexpr const char* povDirections[4] = {"N", "E", "S", "W"};

} // namespace

std::string GetKeyName(int code)
{
    // Checks the range first so that keyNames is never indexed outside 0-255. Negative codes and
    // codes of 256 or more get "", as do unnamed codes.
    if (code < 0 || code >= static_cast<int>(keyNames.size()) || keyNames[code] == nullptr)
        return {};
    return keyNames[code];
}

std::string GetJoystickObjectName(int id)
{
    // For example, id 5 is "-Z axis".
    if (id >= 0 && id < 16)
        return axisNames[id];
    // For example, id 20 is "Button 4".
    if (id >= 16 && id < 48)
        return "Button " + std::to_string(id - 16);
    // POVs are numbered 16 ids apart, four directions each.
    if (id >= 48 && id < 112 && (id - 48) % 16 < 4)
        return "POV" + std::to_string((id - 48) / 16) + " " + povDirections[(id - 48) % 16];
    // For example, id 66 gives 18: that is POV 1 (18 / 16), direction 2 (18 % 16), so the name is
    // "POV1 S". Id 52 gives 4, which is not below 4, so it falls through to "".
    return {};
}
