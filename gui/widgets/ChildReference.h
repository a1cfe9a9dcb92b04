#pragma once
// Kinds that name one of their own children in their record write the child's index among the
// children the record holds, which leaves out the unsaved ones.

#include "gui/core/guiGlyph.h"

namespace gui {

// The child's index among the saved children; -1 when it is not one of them.
inline std::int32_t SavedChildIndex(const guiGlyph& parent, const guiGlyph* child)
{
    std::int32_t index = 0;
    for (std::size_t i = 0; i < parent.GetChildCount(); ++i) {
        const guiGlyph* c = parent.GetChild(i);
        if (c == child)
            return c->IsSaved() ? index : -1;
        if (c->IsSaved())
            ++index;
    }
    return -1;
}

// The child a record's reference names, once the record's children are read: null when the
// reference is unset, out of range, or names a child of another kind than record.
inline guiGlyph* ReferencedChild(const guiGlyph& parent, bool set, std::int32_t index, const qwTypeRecord& record)
{
    if (!set || index < 0)
        return nullptr;
    return DynamicCast(parent.GetChild(static_cast<std::size_t>(index)), record);
}

// The child a record's reference names when the child itself is of the kind: unlike a kind query,
// a decorator wrapping one does not count, as the referring kind places and drives the child.
inline guiGlyph* ReferencedOwnChild(const guiGlyph& parent, bool set, std::int32_t index, const qwTypeRecord& record)
{
    if (!set || index < 0)
        return nullptr;
    guiGlyph* child = parent.GetChild(static_cast<std::size_t>(index));
    return child && IsA(&child->GetTypeRecord(), &record) ? child : nullptr;
}

} // namespace gui
