/*
 * Reads and writes creation-parameter records in two forms. The text form matches each field by
 * its key, while the binary form lays fields one after another without names, so every ReadBinary
 * must consume fields in exactly the order its WriteBinary produced them. Each type handles its
 * own fields and then calls the base for colour, name and position. CreateParams turns a type
 * number into a new default record, using a registry that is filled on first use.
 */
#include "gui/core/guiCreateParams.h"

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/widgets/guiTextBox.h"
#include "services/base/qwPath.h"
#include "services/base/qwStrings.h"

void guiCreateParams::WriteText(gui::TextWriter& out) const
{
    out.Color("_ForeColor", _ForeColor);
    out.Line("_Name", _Name);
    out.Coord("_Position", _Position);
}

void guiCreateParams::ReadText(gui::TextReader& in)
{
    in.Color("_ForeColor", _ForeColor);
    in.Line("_Name", _Name);
    in.Coord("_Position", _Position);
}

// Binary carries no keys: colour, name and position must stay in the same order here and in
// ReadBinary, and a derived type's fields always come before these.
void guiCreateParams::WriteBinary(gui::BinaryWriter& out) const
{
    out.Color(_ForeColor);
    out.String(_Name);
    out.Coord(_Position);
}

void guiCreateParams::ReadBinary(gui::BinaryReader& in)
{
    in.Color(_ForeColor);
    in.String(_Name);
    in.Coord(_Position);
}

guiGlyph* guiImageParams::CreateGlyph() const
{
    return new guiImage(*this);
}

void guiImageParams::WriteText(gui::TextWriter& out) const
{
    out.UseBoolWords();
    out.Bool("_Tiling", _Tiling);
    out.Line("_Filename", _Filename);
    out.Coord("_BufferWidth", _BufferWidth);
    out.Coord("_Size", _Size);
    out.Bool("_Alpha", _Alpha);
    out.Bool("_AlphaHitTesting", _AlphaHitTesting);
    out.Int("_Filtering", _Filtering);
    guiCreateParams::WriteText(out);
}

void guiImageParams::ReadText(gui::TextReader& in)
{
    in.Bool("_Tiling", _Tiling);
    // Only a file name that is actually present is normalised and, during a collecting pass, noted
    // as a reference; an empty name is never noted.
    if (in.Line("_Filename", _Filename)) {
        _Filename = NormalizePath(_Filename);
        if (in.Context().Collecting() && !_Filename.empty())
            in.Context().NoteReference(_Filename);
    }
    in.Coord("_BufferWidth", _BufferWidth);
    in.Coord("_Size", _Size);
    in.Bool("_Alpha", _Alpha);
    // Layouts older than version 1.11 have no such field, so it keeps its current value, which is
    // false for a new record; both writers always emit it.
    if (in.Version() >= 1.11f)
        in.Bool("_AlphaHitTesting", _AlphaHitTesting);
    in.Int("_Filtering", _Filtering);
    guiCreateParams::ReadText(in);
}

void guiImageParams::WriteBinary(gui::BinaryWriter& out) const
{
    out.Bool(_Tiling);
    out.String(_Filename);
    out.Coord(_BufferWidth);
    out.Coord(_Size);
    out.Bool(_Alpha);
    out.Bool(_AlphaHitTesting);
    out.Int(_Filtering);
    guiCreateParams::WriteBinary(out);
}

void guiImageParams::ReadBinary(gui::BinaryReader& in)
{
    in.Bool(_Tiling);
    // Unlike the text form, a binary file name is noted without being normalised.
    if (in.String(_Filename) && in.Context().Collecting() && !_Filename.empty())
        in.Context().NoteReference(_Filename);
    in.Coord(_BufferWidth);
    in.Coord(_Size);
    in.Bool(_Alpha);
    if (in.Version() >= 1.11f)
        in.Bool(_AlphaHitTesting);
    in.Int(_Filtering);
    guiCreateParams::ReadBinary(in);
}

guiGlyph* guiTextParams::CreateGlyph() const
{
    return new guiText(*this);
}

guiGlyph* guiTextBoxParams::CreateGlyph() const
{
    return new guiTextBox(*this);
}

guiGlyph* guiGridParams::CreateGlyph() const
{
    return new guiGrid(*this);
}

void guiTextParams::WriteText(gui::TextWriter& out) const
{
    out.Line("_Font", _Font);
    // Text lines carry no raw line breaks, so the text is escaped here and unescaped on reading;
    // the binary form stores _Text as it is.
    out.Line("_Text", EscapeNewlines(_Text));
    guiCreateParams::WriteText(out);
}

void guiTextParams::ReadText(gui::TextReader& in)
{
    in.Line("_Font", _Font);
    if (in.Line("_Text", _Text))
        _Text = UnescapeNewlines(_Text);
    guiCreateParams::ReadText(in);
}

void guiTextParams::WriteBinary(gui::BinaryWriter& out) const
{
    out.String(_Font);
    out.String(_Text);
    guiCreateParams::WriteBinary(out);
}

void guiTextParams::ReadBinary(gui::BinaryReader& in)
{
    in.String(_Font);
    in.String(_Text);
    guiCreateParams::ReadBinary(in);
}

void guiTextBoxParams::WriteText(gui::TextWriter& out) const
{
    out.Line("_Font", _Font);
    out.Coord("_Size", _Size);
    out.Line("_Text", EscapeNewlines(_Text));
    out.Int("_Align", _Align);
    out.UseBoolWords();
    out.Bool("_Scroll", _Scroll);
    out.Bool("_Edit", _Edit);
    guiCreateParams::WriteText(out);
}

void guiTextBoxParams::ReadText(gui::TextReader& in)
{
    in.Line("_Font", _Font);
    in.Coord("_Size", _Size);
    if (in.Line("_Text", _Text))
        _Text = UnescapeNewlines(_Text);
    in.Int("_Align", _Align);
    in.Bool("_Scroll", _Scroll);
    in.Bool("_Edit", _Edit);
    guiCreateParams::ReadText(in);
}

void guiTextBoxParams::WriteBinary(gui::BinaryWriter& out) const
{
    out.String(_Font);
    out.Coord(_Size);
    out.String(_Text);
    out.Int(_Align);
    out.Bool(_Scroll);
    out.Bool(_Edit);
    guiCreateParams::WriteBinary(out);
}

void guiTextBoxParams::ReadBinary(gui::BinaryReader& in)
{
    in.String(_Font);
    in.Coord(_Size);
    in.String(_Text);
    in.Int(_Align);
    in.Bool(_Scroll);
    in.Bool(_Edit);
    guiCreateParams::ReadBinary(in);
}

namespace gui {

ParamsRegistry& GetParamsRegistry()
{
    static ParamsRegistry registry;
    // Filled on first use rather than by static constructors, so no type is lost to the linker or
    // to the order of static initialisation.
    static const bool filled = [] {
        // These are the five record types this library knows. The lambda runs once, under the
        // thread-safe initialisation of the static, before the first caller receives the map.
        registry[guiImageParams::TypeNumber] = [] { return std::make_unique<guiImageParams>(); };
        registry[guiTextParams::TypeNumber] = [] { return std::make_unique<guiTextParams>(); };
        registry[guiTextBoxParams::TypeNumber] = [] { return std::make_unique<guiTextBoxParams>(); };
        registry[guiGridParams::TypeNumber] = [] { return std::make_unique<guiGridParams>(); };
        registry[guiScrollBarParams::TypeNumber] = [] { return std::make_unique<guiScrollBarParams>(); };
        return true;
    }();
    (void)filled;
    return registry;
}

void RegisterParams(std::int32_t number, ParamsFactory factory)
{
    // Going through GetParamsRegistry first fills in the built-in entries, so registering one of
    // their numbers replaces the built-in factory instead of being overwritten by it later.
    GetParamsRegistry()[number] = std::move(factory);
}

std::unique_ptr<guiCreateParams> CreateParams(std::int32_t number)
{
    const ParamsRegistry& registry = GetParamsRegistry();
    const auto it = registry.find(number);
    // An empty factory counts as missing, so registering an empty std::function makes that number
    // create nothing.
    if (it == registry.end() || !it->second)
        return nullptr;
    return it->second();
}

} // namespace gui
