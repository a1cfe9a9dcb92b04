/*
 * Builds the empty widget either from a position and size or from a text or binary record.
 */
#include "gui/widgets/guiPlaceholder.h"

guiPlaceholder::guiPlaceholder(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
}

guiPlaceholder::guiPlaceholder(gui::TextReader& in)
{
    ReadText(in);
}

guiPlaceholder::guiPlaceholder(gui::BinaryReader& in)
{
    ReadBinary(in);
}
