#pragma once
// One physical control (a key, or an object of a joystick) and its current value. Vehicles wire
// inputs to their commands; the options screen edits and shows the player's bindings as inputs.

#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace qw {

class Input
{
public:
    Input() = default;
    Input(int controlType, int controlNumber, int code, int value)
        : control_type(controlType), control_number(controlNumber), code(code), value(value)
    {
    }
    Input(const Input&) = default;
    Input& operator=(const Input&) = default;
    virtual ~Input() = default;

    // The same physical control: the value does not take part.
    bool Matches(const Input& other) const
    {
        return control_type == other.control_type && control_number == other.control_number && code == other.code;
    }
    // All four fields equal.
    bool operator==(const Input& other) const { return Matches(other) && value == other.value; }

    // The name the options screen shows: "J<number>: <object>" for a joystick, the key's name otherwise.
    std::string ToString() const;

    // Appends the four fields as child elements, in field order.
    void Save(tinyxml2::XMLElement* element) const;
    // Reads the four fields from the child elements of those names. A field whose text is missing,
    // empty or not a number reads 0, and the other fields still load, so one damaged value in the
    // player's controls file costs only that value.
    void Load(const tinyxml2::XMLElement* element);

    int control_type = 0;   // 0 keyboard, 1 joystick
    int control_number = 0; // joystick device number; 0 for keys
    int code = 0;           // key code (1-255) or joystick object id (0-99)
    int value = 0;          // keys: 1 down, 0 up; joysticks: 0-100
};

} // namespace qw
