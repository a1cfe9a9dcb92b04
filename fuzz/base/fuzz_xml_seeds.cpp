/*
 * Builds XML seeds: a printed document with a control binding and a radio station using text, int
 * and float values, then bare elements with spaces, trailing letters, no text, the int and
 * unsigned limits, and a float beyond float range.
 */
#include "services/base/qwXml.h"
#include "tests/support/SeedWriter.h"

#include <tinyxml2.h>

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* c = AddXmlElement(&doc, "Control");
    SetXmlValue(c, "vehicle", "Excavator");
    SetXmlValue(c, "name", "Boom Up");
    tinyxml2::XMLElement* in = AddXmlElement(c, "Input");
    SetXmlInt(in, "control_type", 0);
    SetXmlInt(in, "control_number", 0);
    SetXmlInt(in, "code", 200);
    SetXmlInt(in, "value", 1);
    tinyxml2::XMLElement* s = AddXmlElement(&doc, "Station");
    SetXmlValue(s, "directory", "Sounds\\Music\\Rock");
    SetXmlFloat(s, "frequency", 101.5f);
    SetXmlInt(s, "preset", 1);
    tinyxml2::XMLPrinter p;
    doc.Print(&p);
    out.Add(p.CStr());
    out.Add("<v> 42 </v><v>42a</v><v/><v>-2147483648</v><u>4294967295</u><f>1e39</f>");
    return out.Finish();
}
