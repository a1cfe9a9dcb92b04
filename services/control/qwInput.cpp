/*
 * Turns an input into its display name and moves its four fields to and from XML child elements
 * named after those fields.
 */
#include "services/control/qwInput.h"

#include "services/base/qwDiagnostics.h"
#include "services/base/qwXml.h"
#include "services/control/InputNames.h"

#include <tinyxml2.h>

namespace qw {

namespace {

constexpr const char* fieldNames[4] = {"control_type", "control_number", "code", "value"};

} // namespace

std::string Input::ToString() const
{
    // Only type 1 is a joystick; any other type is named as a key. For example, type 1, number 0,
    // code 18 gives "J0: Button 2".
    if (control_type == 1)
        return "J" + std::to_string(control_number) + ": " + GetJoystickObjectName(code);
    return GetKeyName(code);
}

void Input::Save(tinyxml2::XMLElement* element) const
{
    // The field order matches fieldNames, so Save and Load agree.
    const int fields[4] = {control_type, control_number, code, value};
    for (int i = 0; i < 4; ++i)
        SetXmlInt(element, fieldNames[i], fields[i]);
}

void Input::Load(const tinyxml2::XMLElement* element)
{
    int* fields[4] = {&control_type, &control_number, &code, &value};
    for (int i = 0; i < 4; ++i) {
        // A null element gives a null child, so every field then reads 0 with a diagnostic.
        const tinyxml2::XMLElement* child = element != nullptr ? element->FirstChildElement(fieldNames[i]) : nullptr;
        std::int32_t number = 0;
        if (!TryGetXmlInt(child, number)) {
            DebugPrintf("Controls: \"%s\" is not a number; read as 0\n", fieldNames[i]);
            // Set explicitly, rather than keeping whatever the failed read left.
            number = 0;
        }
        *fields[i] = number;
    }
}

} // namespace qw
