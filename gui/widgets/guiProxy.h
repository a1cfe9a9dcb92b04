#pragma once
// Stands in a layout file for another layout file: when its record is read, or it is given a file
// name, it loads that file and hangs the loaded tree under itself. Shared pieces of screens (a
// common panel, a button bar) live in one file and are placed in many through proxies. The proxy
// draws nothing and is never hit; its record holds only the file name, never the loaded tree.

#include "gui/core/guiGlyph.h"

#include <string>

class guiProxy : public guiGlyph
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Proxy(); }

    // Nothing loaded.
    guiProxy(const guiCoord& position, const guiCoord& size);
    // Both load the named file as soon as the name is read, before the glyph's own fields.
    explicit guiProxy(gui::TextReader& in);
    explicit guiProxy(gui::BinaryReader& in);
    ~guiProxy() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    bool HitTest(gui::Point, guiWidget*&) override { return false; }

    // The name is read from text with its parent-directory steps taken out; from binary as it
    // stands.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // Drops every child, then loads the file and adds its root as an unsaved child; a file that
    // cannot be loaded leaves the proxy empty.
    void SetFilename(const std::string& name);
    const std::string& GetFilename() const { return m_Filename; }

private:
    std::string m_Filename;
};
