#pragma once
// Creation-parameter records: plain values carrying everything needed to build one glyph of a
// kind (its name, colour and position, and the kind's own settings). Kinds take them in their
// constructors, screens fill them in code and layout files embed them in the records of the kinds
// that hold them. A registry maps each record type's number to a factory of default records, so a
// stored list of mixed records can be read back. Whoever creates a record owns it.

#include "gui/core/guiCoord.h"
#include "render/math/qwColor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class guiGlyph;

namespace gui {
class TextReader;
class TextWriter;
class BinaryReader;
class BinaryWriter;
} // namespace gui

class guiCreateParams
{
public:
    guiCreateParams() = default;
    guiCreateParams(const guiCreateParams&) = default;
    guiCreateParams& operator=(const guiCreateParams&) = default;
    virtual ~guiCreateParams() = default;

    virtual std::int32_t GetTypeNumber() const = 0;
    // A new glyph of the matching kind (count 0), or null.
    virtual guiGlyph* CreateGlyph() const { return nullptr; }
    // A field-for-field copy of the same type, or null for the base.
    virtual std::unique_ptr<guiCreateParams> Clone() const { return nullptr; }
    // A type's own fields, then the base's.
    virtual void WriteText(gui::TextWriter& out) const;
    virtual void ReadText(gui::TextReader& in);
    virtual void WriteBinary(gui::BinaryWriter& out) const;
    virtual void ReadBinary(gui::BinaryReader& in);

    std::string _Name;
    qwColor _ForeColor;
    guiCoord _Position;
};

class guiImageParams : public guiCreateParams
{
public:
    static constexpr std::int32_t TypeNumber = 1;
    std::int32_t GetTypeNumber() const override { return TypeNumber; }
    guiGlyph* CreateGlyph() const override;
    std::unique_ptr<guiCreateParams> Clone() const override { return std::make_unique<guiImageParams>(*this); }
    // A file name read from text loses its parent-directory steps; read from binary it stays.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    std::string _Filename; // empty: a plain coloured quad
    guiCoord _Size;
    bool _Tiling = false; // carried for the background decorator; the image ignores it
    guiCoord _BufferWidth;
    bool _Alpha = false;
    bool _AlphaHitTesting = false; // stored from layout version 1.11 on
    std::int32_t _Filtering = 0;
};

class guiTextParams : public guiCreateParams
{
public:
    static constexpr std::int32_t TypeNumber = 2;
    std::int32_t GetTypeNumber() const override { return TypeNumber; }
    guiGlyph* CreateGlyph() const override;
    std::unique_ptr<guiCreateParams> Clone() const override { return std::make_unique<guiTextParams>(*this); }
    // In text the line breaks of _Text travel as backslash-n pairs.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    std::string _Text;
    std::string _Font = "System";
};

class guiTextBoxParams : public guiCreateParams
{
public:
    static constexpr std::int32_t TypeNumber = 3;
    std::int32_t GetTypeNumber() const override { return TypeNumber; }
    guiGlyph* CreateGlyph() const override;
    std::unique_ptr<guiCreateParams> Clone() const override { return std::make_unique<guiTextBoxParams>(*this); }
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    std::string _Text;
    std::string _Font = "System";
    guiCoord _Size;
    std::int32_t _Align = 9; // 1 left, 2 centre, 4 right; 8 top, 16 middle, 32 bottom
    bool _Scroll = true;
    bool _Edit = true;
};

// The settings of a new grid; its layout forms are the base's alone.
class guiGridParams : public guiCreateParams
{
public:
    static constexpr std::int32_t TypeNumber = 4;
    std::int32_t GetTypeNumber() const override { return TypeNumber; }
    guiGlyph* CreateGlyph() const override;
    std::unique_ptr<guiCreateParams> Clone() const override { return std::make_unique<guiGridParams>(*this); }

    guiCoord _Size;
    std::uint32_t _Rows = 1;
    std::uint32_t _Columns = 1;
    std::int32_t _BorderWidth = 2;
    std::int32_t _BufferWidth = 0;
    guiCoord _RowHeight; // its y
    // The x of each; a column without an entry, and column 0 with an entry of exactly (0, 0),
    // gets an equal share of the grid's width.
    std::vector<guiCoord> _ColumnWidths{guiCoord()};
    bool _RowSelect = true;
};

namespace gui {

using ParamsFactory = std::function<std::unique_ptr<guiCreateParams>()>;
using ParamsRegistry = std::map<std::int32_t, ParamsFactory>;

// Built on first use with the record types of this library; lives until exit.
ParamsRegistry& GetParamsRegistry();
// A later registration of the same number replaces the earlier.
void RegisterParams(std::int32_t number, ParamsFactory factory);
// A new default record of that type, or null for a number without a factory.
std::unique_ptr<guiCreateParams> CreateParams(std::int32_t number);

} // namespace gui
